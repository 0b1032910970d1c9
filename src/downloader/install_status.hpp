// The vanilla install status: one process-wide record that the install
// thread and its workers write and the status command and queue runner read.
#pragma once
#include "core/guarded.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace nolt::downloader {

// Fields in the order of the `InstallStatus` reply.
struct InstallStatus {
    std::string state = "idle";
    std::string version;
    std::string message = "Wybierz wersję do pobrania.";
    std::uint64_t files_total = 0;
    std::uint64_t files_done = 0;
    std::uint64_t bytes_total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t downloaded = 0;
    std::uint64_t transferred = 0;
    std::string root;
};

// The record itself (a type of its own, so it is one process-wide record).
struct VanillaState {
    InstallStatus status;
};

// The lazily created `vanilla_state` record.
Guarded<VanillaState>& vanilla_state();

// A copy of the record with `root` set to `game_root` as text (the initial
// value when the lock is poisoned).
InstallStatus vanilla_status_snapshot(const std::filesystem::path& game_root);

// What the runner writes before it starts a vanilla phase.
void begin_vanilla_status(const std::filesystem::path& game_root, const std::string& version);

// The `InstallStatus` JSON reply, keys in their fixed order.
nlohmann::ordered_json install_status_json(const InstallStatus& status);

}  // namespace nolt::downloader
