#include "game_launch/command_line.hpp"

#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "downloader/plan.hpp"

namespace nolt::game_launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoLibraryList = "Brak listy bibliotek.";
constexpr const char* kBadLibrary = "Nieprawidłowa biblioteka.";
constexpr const char* kUnsupportedLibrary = "Nieobsługiwany format biblioteki.";
constexpr const char* kNoVerifiedLibrary = "Brak zweryfikowanej biblioteki.";
constexpr const char* kNoVerifiedGameJar = "Brak zweryfikowanego pliku Minecraft.";
constexpr const char* kBadClasspathEntry = "Nie można przygotować ścieżki bibliotek.";
constexpr const char* kBadLogConfiguration = "Nieprawidłowa konfiguracja logów.";
constexpr const char* kNoLogConfiguration = "Brak konfiguracji logów.";

const nlohmann::json* object_member(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* member = json::find_member(value, key);
    return member && member->is_object() ? member : nullptr;
}

// A verified file under the game root; absent gives `absent_message`.
Result<fs::path> existing_game_file(const fs::path& game_root, const std::string& relative, const char* absent_message) {
    NOLT_TRY(fs::path path, resolve_safe_relative_path(game_root, relative));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return fail(absent_message);
    return path;
}

// The artifact path of an allowed library element.
Result<std::string> library_path(const nlohmann::json& library) {
    const nlohmann::json* downloads = library.is_object() ? object_member(library, "downloads") : nullptr;
    const nlohmann::json* artifact = downloads ? object_member(*downloads, "artifact") : nullptr;
    const nlohmann::json* path = artifact ? json::find_member(*artifact, "path") : nullptr;
    if (!path || !path->is_string()) return fail(kBadLibrary);
    std::string text = path->get<std::string>();
    if (text.size() < 4 || text.size() > 512 || !text.ends_with(".jar") || any_bad_segment(text) ||
        json::find_member(library, "natives")) {
        return fail(kUnsupportedLibrary);
    }
    return text;
}

// One entry of the joined classpath. Java reads quotes round an entry only
// where ';' separates them; on a ':' system no entry can hold the separator.
Result<std::string> classpath_entry(const fs::path& path, char separator) {
    const std::string text = path.native();
    if (text.find('"') != std::string::npos) return fail(kBadClasspathEntry);
    if (text.find(separator) == std::string::npos) return text;
    if (separator != ';') return fail(kBadClasspathEntry);
    return "\"" + text + "\"";
}

}  // namespace

Result<std::string> build_classpath(const fs::path& game_root, const nlohmann::json& document, const std::string& version,
                                    const std::vector<fs::path>& loader_libraries, const platform::TargetSystem& target) {
    std::vector<fs::path> entries = loader_libraries;
    const nlohmann::json* libraries = json::find_member(document, "libraries");
    if (!libraries || !libraries->is_array()) return fail(kNoLibraryList);
    for (const nlohmann::json& library : *libraries) {
        NOLT_TRY(const bool allowed, downloader::evaluate_library_rules(library, target));
        if (!allowed) continue;
        NOLT_TRY(const std::string relative, library_path(library));
        NOLT_TRY(fs::path path, existing_game_file(game_root, "libraries/" + relative, kNoVerifiedLibrary));
        if (std::find(entries.begin(), entries.end(), path) == entries.end()) entries.push_back(std::move(path));
    }
    NOLT_TRY(fs::path game_jar,
             existing_game_file(game_root, "versions/" + version + "/" + version + ".jar", kNoVerifiedGameJar));
    entries.push_back(std::move(game_jar));

    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        NOLT_TRY(const std::string entry, classpath_entry(entries[i], target.classpath_separator));
        if (i > 0) joined.push_back(target.classpath_separator);
        joined += entry;
    }
    return joined;
}

bool has_game_argument(const nlohmann::json& document, std::string_view text) {
    const nlohmann::json* arguments = json::find_member(document, "arguments");
    const nlohmann::json* game = arguments ? json::find_member(*arguments, "game") : nullptr;
    if (!game || !game->is_array()) return false;
    for (const nlohmann::json& element : *game) {
        if (element.is_string() && element.get_ref<const std::string&>() == text) return true;
    }
    return false;
}

Result<std::optional<fs::path>> log_configuration_file(const fs::path& game_root, const nlohmann::json& document) {
    const nlohmann::json* logging = object_member(document, "logging");
    const nlohmann::json* client = logging ? object_member(*logging, "client") : nullptr;
    const nlohmann::json* file = client ? object_member(*client, "file") : nullptr;
    if (!file) return std::optional<fs::path>();
    const nlohmann::json* id = json::find_member(*file, "id");
    if (!id || !id->is_string() || !is_safe_path_segment(id->get_ref<const std::string&>())) {
        return fail(kBadLogConfiguration);
    }
    NOLT_TRY(fs::path path,
             existing_game_file(game_root, "assets/log_configs/" + id->get<std::string>(), kNoLogConfiguration));
    return std::optional<fs::path>(std::move(path));
}

Result<std::vector<std::string>> game_arguments(const GameCommand& c, const nlohmann::json& document) {
    NOLT_TRY(const auto log_configuration, log_configuration_file(c.game_root, document));
    const std::string natives = c.natives_folder.native();
    std::vector<std::string> args = {
        "-Xmx" + std::to_string(c.ram_gb) + "G",
        "-Djava.library.path=" + natives,
        "-Djna.tmpdir=" + natives,
        "-Dorg.lwjgl.system.SharedLibraryExtractPath=" + natives,
        "-Dio.netty.native.workdir=" + natives,
        "-Dminecraft.launcher.brand=NOLT",
        "-Dminecraft.launcher.version=1.0.0",
    };
    if (log_configuration) args.push_back("-Dlog4j.configurationFile=" + log_configuration->native());
    const std::vector<std::string> rest = {
        "-cp",           c.classpath,
        c.main_class,
        "--username",    c.session.name,
        "--version",     c.version,
        "--gameDir",     c.instance_folder.native(),
        "--assetsDir",   (c.game_root / "assets").native(),
        "--assetIndex",  c.asset_index_id,
        "--uuid",        c.session.uuid,
        "--accessToken", c.session.access,
    };
    args.insert(args.end(), rest.begin(), rest.end());
    if (has_game_argument(document, "--clientId")) {
        args.push_back("--clientId");
        args.push_back(c.session.client);
    }
    if (!c.session.xuid.empty() && has_game_argument(document, "--xuid")) {
        args.push_back("--xuid");
        args.push_back(c.session.xuid);
    }
    for (const char* tail : {"--userType", "msa", "--versionType", "release"}) args.emplace_back(tail);
    return args;
}

}  // namespace nolt::game_launch
