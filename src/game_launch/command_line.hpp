// How the game process is described: the program, its working folder, the
// environment it is denied, and every argument in its fixed order, with the
// classpath built from files already on disk and verified. Downloads and
// repairs nothing: a missing file ends the launch.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nolt::game_launch {

// The classpath: the loader libraries in their order, the version's own
// libraries allowed on `target` in document order without repeats, then the
// game jar, joined by the target's separator.
Result<std::string> build_classpath(const std::filesystem::path& game_root, const nlohmann::json& document,
                                    const std::string& version,
                                    const std::vector<std::filesystem::path>& loader_libraries,
                                    const platform::TargetSystem& target);

// True when the document's `arguments.game` holds exactly this text.
bool has_game_argument(const nlohmann::json& document, std::string_view text);

// The log configuration file the document names, or none when it names none.
Result<std::optional<std::filesystem::path>> log_configuration_file(const std::filesystem::path& game_root,
                                                                    const nlohmann::json& document);

struct GameCommand {
    std::filesystem::path game_root;
    std::filesystem::path instance_folder;
    std::filesystem::path natives_folder;  // fresh and empty
    std::filesystem::path java_exe;
    std::string version;
    std::uint8_t ram_gb = 0;
    std::string main_class;
    std::string asset_index_id;
    std::string classpath;
    account::PlaySession session;
};

// The argument list after the program, in the launcher's fixed order.
Result<std::vector<std::string>> game_arguments(const GameCommand& command, const nlohmann::json& document);

}  // namespace nolt::game_launch
