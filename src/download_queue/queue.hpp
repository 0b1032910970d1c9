// The download queue: every long installation (game files, loaders, Java) is
// a job here, run one at a time by the queue worker. In memory only.
#pragma once
#include "core/guarded.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::download_queue {

// Codes in this order; JSON uses the names ("vanilla", "fabric", "game-fabric",
// "quilt", "game-quilt", "java", "java-check").
enum class QueueKind : std::uint8_t { vanilla, fabric, game_fabric, quilt, game_quilt, java, java_check };
enum class QueueState : std::uint8_t { queued, running, cancelling, done, cancelled, error };

std::string_view queue_kind_name(QueueKind kind);
std::string_view queue_state_name(QueueState state);
std::optional<QueueKind> queue_kind_from_name(std::string_view name);
// The areas a kind runs, in order (a composite kind runs vanilla first).
std::vector<QueueKind> queue_kind_phases(QueueKind kind);
bool is_active(QueueState state);

struct QueueMetrics {
    std::string stage;
    std::string message;
    std::uint64_t files_done = 0;
    std::uint64_t files_total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> rate = std::nullopt;
    std::optional<std::uint64_t> eta_seconds = std::nullopt;
};

struct QueueJob {
    std::uint32_t id = 0;
    QueueKind kind = QueueKind::vanilla;
    std::string version;
    QueueState state = QueueState::queued;
    std::optional<QueueKind> phase;
    std::uint64_t phase_number = 0;
    std::uint64_t phase_count = 0;
    QueueMetrics metrics;
};

inline constexpr std::size_t kMaxQueueJobs = 32;

struct DownloadQueue {
    std::vector<QueueJob> jobs;
    std::uint32_t last_id = 0;
    bool worker_running = false;
    bool hold = false;
};

inline constexpr std::string_view kQueueUnreadable = "Nie można odczytać kolejki.";
inline constexpr std::string_view kQueueHeld = "Poczekaj na zakończenie kontroli instancji.";

using QueueLock = Guarded<DownloadQueue>::Lock;

// Exclusive access to the record, or "Nie można odczytać kolejki." once a
// holder has failed while holding it.
Result<QueueLock> lock_download_queue();

// Adds a job (or finds its active twin) and makes sure the worker runs.
Result<std::uint32_t> submit_queue_job(const std::filesystem::path& game_root,
                                       const std::filesystem::path& java_base_dir, std::string_view kind,
                                       std::string_view version);

// Starts the worker thread unless it runs; called with the record locked.
Result<void> start_queue_worker(QueueLock& queue, const std::filesystem::path& game_root,
                                const std::filesystem::path& java_base_dir);

// Marks the running job whose current phase is `area` ("vanilla", "fabric" or
// "java") as cancelling. Anything else does nothing, silently.
void cancel_queue_job_of_kind(std::string_view area);

// The commands' operations (each takes the lock itself).
Result<void> cancel_queue_job(std::uint32_t id);
Result<std::uint32_t> retry_queue_job(const std::filesystem::path& game_root,
                                      const std::filesystem::path& java_base_dir, std::uint32_t id);
Result<void> clear_finished_jobs();
Result<std::vector<QueueJob>> queue_jobs_snapshot();

// The job list as the page reads it (keys in their fixed order).
nlohmann::ordered_json queue_jobs_json(const std::vector<QueueJob>& jobs);

}  // namespace nolt::download_queue
