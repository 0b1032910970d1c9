// Eight workers that turn a plan into verified files under the game root.
#pragma once
#include "core/download_task.hpp"
#include "core/guarded.hpp"
#include "core/http.hpp"
#include "core/result.hpp"
#include "core/safe_path.hpp"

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

// Files of at least this size are taken first, largest first, so no worker
// is left with a long file while the others have run out of work.
inline constexpr std::uint64_t kLargeFileBytes = 1024 * 1024;

// Runs the workers on `run` and returns when all have ended. The large files
// go first (see task_order); the rest are taken from kDownloadWorkers equal
// stretches of the plan in turn (the first of each, then the second of
// each...), so the files being created at one time lie far apart in the plan,
// in different folders, and the workers seldom wait for one another on a
// folder's lock. Each worker's last file is flushed to the disk on a helper
// thread of the worker while the worker already fetches its next one; then
// the worker reads it back and moves it into place. It is counted once it is
// in place, and a failure there gets its second attempt like any other.
void run_download_workers(DownloadRun& run);

// The stretched order of `count` tasks: the index taken at each turn.
std::vector<std::size_t> spread_task_order(std::size_t count, std::size_t stretches);

// The order the workers take `tasks` in: the plan index of the task taken at
// each value of next_index.
std::vector<std::size_t> task_order(const std::vector<DownloadTask>& tasks, std::size_t stretches);

// One task: 0 when the file was already valid, else the bytes downloaded.
// `folders` holds the game root's folders open for the whole run.
Result<std::uint64_t> download_and_verify_file(const http::Client& client, HeldFolders& folders,
                                               const DownloadTask& task);

#ifdef NOLT_TEST_HOOKS
// Shortens the pause before the second attempt of a failed file.
void set_retry_pause_for_tests(std::chrono::milliseconds pause);
#endif

}  // namespace nolt::downloader
