// Fuzzes a version document through the game's command line: the classpath
// (against a game root holding only the game jar) and the argument list. The
// oracle: a classpath ends with the game jar and names only files that exist;
// an argument list starts with the heap, carries "-cp" and that classpath
// before the main class, lists "--clientId" exactly when the document does,
// and ends with the fixed user and version types.
#include "game_launch/command_line.hpp"
#include "core/json.hpp"
#include "fuzz_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using nolt::fuzz::require;
namespace fs = std::filesystem;

namespace {

const fs::path& game_root() {
    static const fs::path root = [] {
        const fs::path at = fs::temp_directory_path() / ("nolt-fuzz-launch-" + std::to_string(::getpid()));
        fs::create_directories(at / "versions/1.21.4");
        std::ofstream(at / "versions/1.21.4/1.21.4.jar") << "jar";
        return at;
    }();
    return root;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nolt::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) return 0;
    const auto& target = nolt::platform::kLinuxX64;
    const fs::path jar = game_root() / "versions/1.21.4/1.21.4.jar";

    const auto classpath = nolt::game_launch::build_classpath(game_root(), *document, "1.21.4", {}, target);
    if (classpath) {
        const auto entries = split(*classpath, ':');
        require(entries.back() == jar.string());
        for (const auto& entry : entries) require(fs::is_regular_file(entry));
    }

    nolt::game_launch::GameCommand command{game_root(), game_root() / "instances/a", game_root() / "n", game_root() / "java",
                                           "1.21.4", 4, "main.Class", "19", classpath.value_or("cp"),
                                           {"token", "Player", "uuid", "1234", "client"}};
    const auto args = nolt::game_launch::game_arguments(command, *document);
    if (args) {
        require(args->size() >= 28 && (*args)[0] == "-Xmx4G");
        const auto cp = std::find(args->begin(), args->end(), "-cp");
        require(cp != args->end() && cp + 2 < args->end() && *(cp + 1) == command.classpath && *(cp + 2) == "main.Class");
        const bool client_listed = nolt::game_launch::has_game_argument(*document, "--clientId");
        require((std::find(args->begin(), args->end(), "--clientId") != args->end()) == client_listed);
        require(std::vector<std::string>(args->end() - 4, args->end()) ==
                std::vector<std::string>{"--userType", "msa", "--versionType", "release"});
    }
    return 0;
}
