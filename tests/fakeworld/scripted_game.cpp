/*
 * Turns the three files a game leaves in its folder into one RecordedGame, and deletes them
 * between runs. The checks file is the completion sign: reading starts only if it exists.
 */
#include "fakeworld/scripted_game.hpp"

#include "support/temp_folder.hpp"

#include <sstream>

namespace nolt::fakeworld {
namespace {

// A part counts only once its NUL arrives, so bytes after the last NUL are dropped and two NULs in
// a row give an empty part.
std::vector<std::string> split_nul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : bytes) {
        if (c == '\0') {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    return parts;
}

}  // namespace

std::optional<std::string> RecordedGame::value_after(const std::string& name) const {
    // Writing the bound as i + 1 avoids underflow on an empty list and skips a name that comes
    // last with no value.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) return arguments[i + 1];
    }
    return std::nullopt;
}

std::optional<RecordedGame> read_recorded_game(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder / "nolt-game-checks", ec)) return std::nullopt;
    RecordedGame game;
    game.arguments = split_nul(testing::read_file(folder / "nolt-game-argv"));
    for (const std::string& pair : split_nul(testing::read_file(folder / "nolt-game-env"))) {
        // Splits at the first '=', so "A=b=c" gives "A" the value "b=c".
        const auto eq = pair.find('=');
        if (eq != std::string::npos) game.environment[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    std::istringstream checks(testing::read_file(folder / "nolt-game-checks"));
    for (std::string line; std::getline(checks, line);) {
        if (line.starts_with("classpath ")) game.classpath_check = line.substr(10);
        if (line.starts_with("natives ")) game.natives_state = line.substr(8);
    }
    return game;
}

void forget_recorded_game(const std::filesystem::path& folder) {
    std::error_code ec;
    // The checks file goes first, so a reader sees no game as soon as removal begins. Files that
    // do not exist are no error.
    for (const char* name : {"nolt-game-checks", "nolt-game-argv", "nolt-game-env"}) {
        std::filesystem::remove(folder / name, ec);
    }
}

}  // namespace nolt::fakeworld
