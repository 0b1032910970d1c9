/*
 * Keeps the list of installation jobs and moves them between states on request, while a detached
 * worker thread runs them. The operations on the process-wide record hold its one lock from their
 * checks to their changes, so no other caller can act in between. Submitting and retrying refuse
 * while the record is on hold, and otherwise see to it that a worker runs for the job they add.
 * Snapshots are copies, so the JSON is built without the lock.
 */
#include "download_queue/queue.hpp"

#include "core/game_version.hpp"
#include "download_queue/worker.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace nolt::download_queue {
namespace {

constexpr std::string_view kUnknownKind = "Nieznany typ zadania.";
constexpr std::string_view kBadJavaVersion = "Nieprawidłowa wersja Java.";
constexpr std::string_view kBadGameVersion = "Obsługiwane są wersje 1.20.x / 1.21.x.";
constexpr std::string_view kQueueFull = "Kolejka jest pełna. Wyczyść zakończone zadania.";
constexpr std::string_view kIdLimit = "Limit identyfikatorów kolejki.";
constexpr std::string_view kWorkerNotStarted = "Nie można uruchomić kolejki.";
constexpr std::string_view kWorkerNotStartedPrefix = "Nie można uruchomić kolejki: ";
constexpr std::string_view kJobNotFound = "Nie znaleziono zadania.";
constexpr std::string_view kJobFinished = "Zadanie jest już zakończone.";
constexpr std::string_view kRetryOnlyInterrupted = "Można ponowić tylko przerwane zadanie.";
constexpr const char* kWorkerThreadName = "nolt-download-queue";

struct KindRow {
    QueueKind kind;
    std::string_view name;
    std::array<QueueKind, 2> phases;
    std::size_t phase_count;
};

// Rows must stand in the order of QueueKind, because row() indexes by the enum's value. A kind
// with one phase repeats it in the second slot, and phase_count hides the repeat.
constexpr std::array<KindRow, 7> kKinds{{
    {QueueKind::vanilla, "vanilla", {QueueKind::vanilla, QueueKind::vanilla}, 1},
    {QueueKind::fabric, "fabric", {QueueKind::fabric, QueueKind::fabric}, 1},
    {QueueKind::game_fabric, "game-fabric", {QueueKind::vanilla, QueueKind::fabric}, 2},
    {QueueKind::quilt, "quilt", {QueueKind::quilt, QueueKind::quilt}, 1},
    {QueueKind::game_quilt, "game-quilt", {QueueKind::vanilla, QueueKind::quilt}, 2},
    {QueueKind::java, "java", {QueueKind::java, QueueKind::java}, 1},
    {QueueKind::java_check, "java-check", {QueueKind::java_check, QueueKind::java_check}, 1},
}};

// In the order of QueueState, whose value is the index.
constexpr std::array<std::string_view, 6> kStateNames{"queued", "running", "cancelling", "done", "cancelled", "error"};

const KindRow& row(QueueKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

bool is_java_kind(QueueKind kind) { return kind == QueueKind::java || kind == QueueKind::java_check; }

// Keeps id, kind and version and resets the rest, so new and retried jobs start alike.
void reset_to_start(QueueJob& job) {
    job.state = QueueState::queued;
    job.phase.reset();
    job.phase_number = 0;
    job.phase_count = row(job.kind).phase_count;
    job.metrics = QueueMetrics{};
}

// The pointer holds only while the queue stays locked and its vector does not change.
QueueJob* find_job(DownloadQueue& queue, std::uint32_t id) {
    auto it = std::find_if(queue.jobs.begin(), queue.jobs.end(), [id](const QueueJob& j) { return j.id == id; });
    return it == queue.jobs.end() ? nullptr : &*it;
}

// Finished jobs are no twins, so a version that is done can be submitted again.
const QueueJob* find_active_twin(const DownloadQueue& queue, QueueKind kind, std::string_view version) {
    for (const QueueJob& job : queue.jobs) {
        if (is_active(job.state) && job.kind == kind && job.version == version) return &job;
    }
    return nullptr;
}

Result<QueueKind> check_request(std::string_view kind_text, std::string_view version) {
    auto kind = queue_kind_from_name(kind_text);
    if (!kind) return fail(std::string(kUnknownKind));
    if (is_java_kind(*kind)) {
        // Java kinds take only an empty version, "8" or "17"; "21", for example, is refused.
        if (!(version.empty() || version == "8" || version == "17")) return fail(std::string(kBadJavaVersion));
    } else if (!is_supported_game_version(version)) {
        return fail(std::string(kBadGameVersion));
    }
    return *kind;
}

}  // namespace

std::string_view queue_kind_name(QueueKind kind) { return row(kind).name; }

std::string_view queue_state_name(QueueState state) { return kStateNames[static_cast<std::size_t>(state)]; }

std::optional<QueueKind> queue_kind_from_name(std::string_view name) {
    for (const KindRow& r : kKinds) {
        if (r.name == name) return r.kind;
    }
    return std::nullopt;
}

std::vector<QueueKind> queue_kind_phases(QueueKind kind) {
    const KindRow& r = row(kind);
    // For example, game_fabric has a count of 2 and gives vanilla, fabric; java has a count of 1
    // and gives only java.
    return {r.phases.begin(), r.phases.begin() + static_cast<std::ptrdiff_t>(r.phase_count)};
}

bool is_active(QueueState state) {
    return state == QueueState::queued || state == QueueState::running || state == QueueState::cancelling;
}

Result<QueueLock> lock_download_queue() { return process_wide<DownloadQueue>().lock(kQueueUnreadable); }

Result<void> start_queue_worker(QueueLock& queue, const std::filesystem::path& game_root,
                                const std::filesystem::path& java_base_dir) {
    if (queue->worker_running) return {};
    // Set before the thread starts, so the flag is already true when the worker first runs.
    queue->worker_running = true;
    // The paths are captured by value, because the detached thread can outlive the caller's
    // references.
    auto started = start_detached_thread(kWorkerThreadName, [game_root, java_base_dir] {
        run_queue_worker(game_root, java_base_dir);
    });
    if (started) return {};
    queue->worker_running = false;
    // No worker will come for the waiting jobs, so each queued one becomes an error, a state that
    // retry accepts.
    for (QueueJob& job : queue->jobs) {
        if (job.state != QueueState::queued) continue;
        job.state = QueueState::error;
        job.metrics.message = kWorkerNotStarted;
    }
    return fail(std::string(kWorkerNotStartedPrefix) + started.error());
}

Result<std::uint32_t> submit_queue_job(const std::filesystem::path& game_root,
                                       const std::filesystem::path& java_base_dir, std::string_view kind_text,
                                       std::string_view version) {
    // Needs no record, so a bad request fails before the lock is taken.
    NOLT_TRY(QueueKind kind, check_request(kind_text, version));
    NOLT_TRY(QueueLock queue, lock_download_queue());
    if (queue->hold) return fail(std::string(kQueueHeld));
    std::uint32_t id = 0;
    // The same kind and version gives back the same id while the first job is active: two quick
    // submits of fabric 1.21.1 make one job.
    if (const QueueJob* twin = find_active_twin(*queue, kind, version)) {
        id = twin->id;
    } else {
        // Finished jobs count towards the 32 until they are cleared.
        if (queue->jobs.size() >= kMaxQueueJobs) return fail(std::string(kQueueFull));
        // Another increment would wrap to 0 and begin to repeat ids.
        if (queue->last_id == std::numeric_limits<std::uint32_t>::max()) return fail(std::string(kIdLimit));
        id = ++queue->last_id;
        QueueJob job;
        job.id = id;
        job.kind = kind;
        job.version = std::string(version);
        reset_to_start(job);
        queue->jobs.push_back(std::move(job));
    }
    // Runs for a twin as well. If the start fails, the new job stays in the list in state error
    // and the caller gets the failure instead of the id.
    NOLT_TRY_VOID(start_queue_worker(queue, game_root, java_base_dir));
    return id;
}

void cancel_queue_job_of_kind(std::string_view area) {
    std::vector<QueueKind> phases;
    if (area == "vanilla") {
        phases = {QueueKind::vanilla};
    } else if (area == "fabric") {
        phases = {QueueKind::fabric};
    } else if (area == "java") {
        phases = {QueueKind::java, QueueKind::java_check};
    } else {
        return;
    }
    auto queue = lock_download_queue();
    if (!queue) return;
    for (QueueJob& job : (*queue)->jobs) {
        if (job.state != QueueState::running || !job.phase) continue;
        // Compares the current phase, not the kind: "vanilla" stops a game_fabric job in its first
        // phase but leaves it alone once it has moved on to fabric.
        if (std::find(phases.begin(), phases.end(), *job.phase) == phases.end()) continue;
        job.state = QueueState::cancelling;
        return;
    }
}

Result<void> cancel_queue_job(std::uint32_t id) {
    NOLT_TRY(QueueLock queue, lock_download_queue());
    QueueJob* job = find_job(*queue, id);
    if (!job) return fail(std::string(kJobNotFound));
    switch (job->state) {
        case QueueState::queued:
            // No phase has begun, so the job ends at once; a running one only goes to cancelling,
            // as its work still has to stop.
            job->state = QueueState::cancelled;
            return {};
        case QueueState::running:
            job->state = QueueState::cancelling;
            return {};
        case QueueState::cancelling:
            return {};
        case QueueState::done:
        case QueueState::cancelled:
        case QueueState::error:
            break;
    }
    return fail(std::string(kJobFinished));
}

Result<std::uint32_t> retry_queue_job(const std::filesystem::path& game_root,
                                      const std::filesystem::path& java_base_dir, std::uint32_t id) {
    NOLT_TRY(QueueLock queue, lock_download_queue());
    if (queue->hold) return fail(std::string(kQueueHeld));
    auto it = std::find_if(queue->jobs.begin(), queue->jobs.end(), [id](const QueueJob& j) { return j.id == id; });
    if (it == queue->jobs.end()) return fail(std::string(kJobNotFound));
    if (it->state != QueueState::cancelled && it->state != QueueState::error) {
        return fail(std::string(kRetryOnlyInterrupted));
    }
    // The job itself is finished here and cannot be its own twin. When a twin exists, the old
    // entry stays where it is and the twin's id is returned.
    if (const QueueJob* twin = find_active_twin(*queue, it->kind, it->version)) return twin->id;
    // Moved out before the erase destroys the entry; the job keeps its id but goes to the end of
    // the list.
    QueueJob job = std::move(*it);
    queue->jobs.erase(it);
    reset_to_start(job);
    queue->jobs.push_back(std::move(job));
    NOLT_TRY_VOID(start_queue_worker(queue, game_root, java_base_dir));
    return id;
}

Result<void> clear_finished_jobs() {
    NOLT_TRY(QueueLock queue, lock_download_queue());
    // last_id is left alone, so the id of a removed job is not given out again.
    std::erase_if(queue->jobs, [](const QueueJob& job) { return !is_active(job.state); });
    return {};
}

Result<std::vector<QueueJob>> queue_jobs_snapshot() {
    NOLT_TRY(QueueLock queue, lock_download_queue());
    return queue->jobs;
}

nlohmann::ordered_json queue_jobs_json(const std::vector<QueueJob>& jobs) {
    // A missing value becomes null, so the key is present in every entry.
    auto optional_number = [](const std::optional<std::uint64_t>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QueueJob& job : jobs) {
        const QueueMetrics& m = job.metrics;
        nlohmann::ordered_json metrics = nlohmann::ordered_json::object();
        metrics["stage"] = m.stage;
        metrics["message"] = m.message;
        metrics["filesDone"] = m.files_done;
        metrics["filesTotal"] = m.files_total;
        metrics["bytesDone"] = m.bytes_done;
        metrics["bytesTotal"] = m.bytes_total;
        metrics["downloaded"] = m.downloaded;
        metrics["rate"] = optional_number(m.rate);
        metrics["etaSeconds"] = optional_number(m.eta_seconds);
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["id"] = job.id;
        entry["kind"] = queue_kind_name(job.kind);
        entry["version"] = job.version;
        entry["state"] = queue_state_name(job.state);
        entry["phase"] = job.phase ? nlohmann::ordered_json(queue_kind_name(*job.phase)) : nlohmann::ordered_json(nullptr);
        entry["phaseNumber"] = job.phase_number;
        entry["phaseCount"] = job.phase_count;
        entry["metrics"] = std::move(metrics);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace nolt::download_queue
