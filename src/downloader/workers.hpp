// Eight workers that turn a plan into verified files under the game root.
#pragma once
#include "core/download_task.hpp"
#include "core/guarded.hpp"
#include "core/http.hpp"
#include "core/result.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nolt::downloader {

inline constexpr std::size_t kDownloadWorkers = 8;

// The state shared by the workers of one plan.
struct DownloadRun {
    std::vector<DownloadTask> tasks;
    std::atomic<std::size_t> next_index{0};
    std::atomic<bool> failed{false};
    // The message of the first failure, "{path}: {error}".
    Guarded<std::optional<std::string>> first_error;
    const http::Client* client = nullptr;
    std::filesystem::path game_root;
};

// Runs the workers on `run` and returns when all have ended.
void run_download_workers(DownloadRun& run);

// One task: 0 when the file was already valid, else the bytes downloaded.
Result<std::uint64_t> download_and_verify_file(const http::Client& client, const std::filesystem::path& game_root,
                                               const DownloadTask& task);

#ifdef NOLT_TEST_HOOKS
// Shortens the pause before the second attempt of a failed file.
void set_retry_pause_for_tests(std::chrono::milliseconds pause);
#endif

}  // namespace nolt::downloader
