// What a game started from the fake world's java executable recorded in its
// working folder (see GameBehaviour in adoptium_world.hpp).
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

struct RecordedGame {
    std::vector<std::string> arguments;  // after argv[0]
    std::map<std::string, std::string> environment;
    std::string classpath_check;  // "ok" or "missing PATH"
    std::string natives_state;    // "empty", "not-empty" or "absent"

    // The value after the first `name` argument, or none.
    std::optional<std::string> value_after(const std::string& name) const;
};

// None until the game has written its last record.
std::optional<RecordedGame> read_recorded_game(const std::filesystem::path& working_folder);

// Removes the records, so that the next game's can be told apart.
void forget_recorded_game(const std::filesystem::path& working_folder);

}  // namespace nolt::fakeworld
