// Starts Minecraft for one prepared instance: the instance, the account, the
// game files, the loader and the managed Java are checked in a fixed order,
// then the game process is started and handed to the watcher "nolt-game".
// A launch that fails after it began leaves the state "error" and the
// download queue free, however it fails.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"
#include "game_launch/game_state.hpp"
#include "platform/target_system.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nolt::game_launch {

struct LaunchEnvironment {
    std::filesystem::path game_root;
    std::filesystem::path java_base;
    const platform::TargetSystem* target = &platform::game_target_system();
    // The account as the status reads it, and the session to play with
    // (renewed first when it is near its expiry).
    std::function<Result<account::AccountStatus>()> account_status;
    std::function<Result<account::PlaySession>()> play_session;
};

Result<GameStatus> launch_game(const LaunchEnvironment& env, const std::string& id, bool allow_mods);

struct LaunchFiles {
    nlohmann::json document;                          // the verified version document
    std::vector<std::filesystem::path> loader_libraries;  // in classpath order
};

// The game-file check on this thread while the loader check runs on another.
Result<LaunchFiles> prepare_launch_files(const std::string& version, const std::string& loader,
                                         const std::filesystem::path& game_root,
                                         const std::filesystem::path& instance_folder,
                                         const platform::TargetSystem& target);

// The main class of a launchable release document for `version`.
Result<std::string> check_launch_version(const nlohmann::json& document, const std::string& version);

}  // namespace nolt::game_launch
