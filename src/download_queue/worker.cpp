/*
 * Runs queued download jobs one after another on a single worker thread. The worker copies a job
 * out of the shared queue, runs its phases in order and writes the outcome back, holding the queue
 * lock only for short edits. A phase starts an installation area on its own detached thread, then
 * polls that area's status and copies it into the job until the area lowers its running flag. That
 * flag also keeps two starts of one area apart, and a cancel flag carries the job's stop request
 * to the area. RateTracker turns successive polls into a speed and a time left.
 */
#include "download_queue/worker.hpp"

#include "core/game_version.hpp"
#include "core/task_runtime.hpp"
#include "download_queue/phase_registry.hpp"
#include "downloader/flags.hpp"
#include "downloader/install.hpp"
#include "downloader/install_status.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

namespace nolt::download_queue {
namespace {

constexpr const char* kVanillaBadVersion = "W tej wersji NOLT obsługujemy tylko stabilne wydania 1.20.x i 1.21.x.";
constexpr const char* kVanillaBusy = "Instalacja już trwa.";
constexpr const char* kJavaBusy = "Operacja Java już trwa.";
constexpr const char* kVanillaNotStarted = "Nie można uruchomić instalatora.";
constexpr const char* kJavaNotStarted = "Nie można uruchomić instalatora Java.";
constexpr const char* kJavaInstallPreparing = "Sprawdzanie wydania Temurin…";
constexpr const char* kJavaCheckPreparing = "Odczyt instalacji Java…";
constexpr const char* kUnfinished = "Nie udało się zakończyć instalacji.";
constexpr const char* kJobCancelled = "Anulowano. Poprawne pliki pozostają na dysku.";
// Seven days (7 × 86,400 s). RateTracker reports no time left above this.
constexpr std::uint64_t kMaxEtaSeconds = 604'800;

// Pause between two polls of a running area. It is atomic because a test may change it while the
// worker thread reads it.
std::atomic<std::int64_t> g_poll_ms{400};

#ifdef NOLT_TEST_HOOKS
// Guards g_failing_thread, which a test writes and any thread that starts another one reads.
std::mutex g_failing_mutex;
std::string g_failing_thread;
#endif

// Saturating conversion of a real number to a count.
std::uint64_t to_count(double value) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 along with zero and
    // negative values.
    if (!(value > 0)) return 0;
    // The literal rounds to 2^64 as a double, so every value that passes this line fits. Casting a
    // larger one would be undefined behaviour.
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

// What a run needs from its job, copied so that the queue is unlocked while the job runs and a
// change to the job list leaves no dangling reference.
struct JobCopy {
    std::uint32_t id = 0;
    QueueKind kind = QueueKind::vanilla;
    std::string version;
};

// An area thread that was started: its flags and how to read its status in
// the job's metric terms (rate and time left are the runner's own).
struct RunningArea {
    // Both flags belong to the area, not to this struct, and must outlive the polling.
    std::atomic<bool>* running = nullptr;
    std::atomic<bool>* cancel = nullptr;
    std::function<QueueMetrics()> read;
};

// How a phase or a whole job ended. The string alternative of PhaseResult is an error text for the
// user.
struct Completed {};
struct Cancelled {};
using PhaseResult = std::variant<Completed, Cancelled, std::string>;

// Applies `edit` to the job with this id while the queue lock is held, so `edit` must be brief and
// must not lock the queue again. A job that has left the list, or a queue that cannot be locked,
// makes this a no-op.
template <class Edit>
void edit_job(std::uint32_t id, Edit edit) {
    auto queue = lock_download_queue();
    if (!queue) return;
    for (QueueJob& job : (*queue)->jobs) {
        if (job.id == id) {
            edit(job);
            return;
        }
    }
}

// Whether the job asks to stop; an unreadable queue counts as asking.
bool job_cancelling(std::uint32_t id) {
    auto queue = lock_download_queue();
    if (!queue) return true;
    for (const QueueJob& job : (*queue)->jobs) {
        if (job.id == id) return job.state == QueueState::cancelling;
    }
    // A job no longer in the list does not count as cancelled, so an area already started for it
    // runs to its end.
    return false;
}

Result<RunningArea> start_vanilla(const JobCopy& job, const std::filesystem::path& game_root) {
    // Checked before the running flag is taken, so this return has nothing to release.
    if (!is_supported_game_version(job.version)) return fail(kVanillaBadVersion);
    std::atomic<bool>& running = downloader::vanilla_running_flag();
    std::atomic<bool>& cancel = downloader::vanilla_cancel_flag();
    // The exchange tests and takes the flag in one step, so of two simultaneous starts only one
    // gets past it. The cancel flag is cleared only afterwards; a losing start that cleared it
    // would wipe out the stop request of the run in progress.
    if (running.exchange(true)) return fail(kVanillaBusy);
    cancel.store(false);
    downloader::begin_vanilla_status(game_root, job.version);
    // The thread outlives this call, so the lambda owns copies of the path and the version.
    auto started = start_detached_thread("nolt-download", [game_root, version = job.version] {
        downloader::run_vanilla_install(game_root, version);
    });
    if (!started) {
        // The body that would have lowered the flag never runs, so it is lowered here. Left up, it
        // would turn away every later start as busy.
        running.store(false, std::memory_order_release);
        if (auto state = downloader::vanilla_state().lock("")) {
            (*state)->status.state = "error";
            (*state)->status.message = started.error();
        }
        return fail(kVanillaNotStarted);
    }
    // The reader is called long after this function returns, hence the captured copy of game_root.
    return RunningArea{&running, &cancel, [game_root] {
                           const downloader::InstallStatus s = downloader::vanilla_status_snapshot(game_root);
                           return QueueMetrics{.stage = s.state,
                                               .message = s.message,
                                               .files_done = s.files_done,
                                               .files_total = s.files_total,
                                               .bytes_done = s.bytes_done,
                                               .bytes_total = s.bytes_total,
                                               .downloaded = s.transferred};
                       }};
}

// Same order of steps as start_vanilla, with the flags, texts and work taken from the registry
// entry of `area`. An entry without flags or a run function cannot be started; prepare and
// snapshot are optional.
Result<RunningArea> start_loader(const JobCopy& job, const std::filesystem::path& game_root, LoaderArea area) {
    if (!is_supported_game_version(job.version)) return fail(kUnsupportedGameVersionMessage);
    auto work = registered_loader_work(area);
    if (!work || !work->flags.running || !work->flags.cancel || !work->run) return fail(kVanillaNotStarted);
    if (work->flags.running->exchange(true)) return fail(work->busy_message);
    work->flags.cancel->store(false);
    if (work->prepare) work->prepare(job.version, work->preparing_message);
    auto started = start_detached_thread(work->thread_name,
                                         [run = work->run, game_root, version = job.version] { run(game_root, version); });
    if (!started) {
        work->flags.running->store(false, std::memory_order_release);
        return fail(started.error());
    }
    // No byte counts are filled in, so bytes_done never moves between polls and RateTracker can
    // give a speed but no time left.
    return RunningArea{work->flags.running, work->flags.cancel, [snapshot = work->snapshot] {
                           const LoaderStatus s = snapshot ? snapshot() : LoaderStatus{};
                           return QueueMetrics{.stage = s.state,
                                               .message = s.message,
                                               .files_done = s.files_done,
                                               .files_total = s.files_total,
                                               .downloaded = s.transferred};
                       }};
}

// Installing and checking share one set of flags, so they exclude each other. `install` selects
// the preparing text and is handed on to the work itself.
Result<RunningArea> start_java(const std::filesystem::path& java_dir, bool install) {
    auto work = registered_java_work();
    if (!work || !work->flags.running || !work->flags.cancel || !work->run) return fail(kJavaNotStarted);
    if (work->flags.running->exchange(true)) return fail(kJavaBusy);
    work->flags.cancel->store(false);
    if (work->prepare) work->prepare(java_dir, install ? kJavaInstallPreparing : kJavaCheckPreparing);
    auto started = start_detached_thread("nolt-java", [run = work->run, java_dir, install] { run(java_dir, install); });
    if (!started) {
        work->flags.running->store(false, std::memory_order_release);
        if (work->fail_start) work->fail_start(started.error());
        return fail(kJavaNotStarted);
    }
    // The Java work reports one byte counter, which serves both as progress and as the amount
    // transferred.
    return RunningArea{work->flags.running, work->flags.cancel, [snapshot = work->snapshot, java_dir] {
                           const JavaProgress s = snapshot ? snapshot(java_dir) : JavaProgress{};
                           return QueueMetrics{.stage = s.state,
                                               .message = s.message,
                                               .files_done = s.files_done,
                                               .files_total = s.files_total,
                                               .bytes_done = s.bytes_done,
                                               .bytes_total = s.bytes_total,
                                               .downloaded = s.bytes_done};
                       }};
}

Result<RunningArea> start_area(QueueKind phase, const JobCopy& job, const std::filesystem::path& game_root,
                               const std::filesystem::path& java_dir) {
    switch (phase) {
        case QueueKind::vanilla: return start_vanilla(job, game_root);
        case QueueKind::fabric: return start_loader(job, game_root, LoaderArea::fabric);
        case QueueKind::quilt: return start_loader(job, game_root, LoaderArea::quilt);
        case QueueKind::java: return start_java(java_dir, true);
        case QueueKind::java_check: return start_java(java_dir, false);
        // Neither kind has an area to start here, so a phase of either one ends in the error
        // below.
        case QueueKind::game_fabric:
        case QueueKind::game_quilt: break;
    }
    return fail(kVanillaNotStarted);
}

// Polls the area until it stops, publishing each reading to the job, and derives the phase's
// result from the last one. Cancelling only raises the area's flag: the loop goes on until the
// area has really stopped, so the next phase or job does not find it busy.
PhaseResult follow_area(const JobCopy& job, const RunningArea& area) {
    RateTracker rate;
    for (;;) {
        if (job_cancelling(job.id) && area.running->load()) area.cancel->store(true);
        // Read before the status, with acquire matching the area's release store. Once this is
        // false, the status read next is the final one. In the opposite order the area could
        // finish between the two reads, and a stale "running" stage would be taken for a failure.
        const bool still_running = area.running->load(std::memory_order_acquire);
        QueueMetrics r = area.read();
        const auto figures = rate.update(r.stage, r.bytes_done, r.bytes_total, r.downloaded, RateTracker::Clock::now());
        r.rate = figures.rate;
        r.eta_seconds = figures.eta_seconds;
        // Published before the exit test so that the job also gets the final figures.
        edit_job(job.id, [&](QueueJob& listed) { listed.metrics = r; });
        if (!still_running) {
            if (r.stage == "done" || r.stage == "ready") return Completed{};
            if (r.stage == "cancelled") return Cancelled{};
            // Any other stage left behind by a stopped area counts as a failure, even one such as
            // "running". The area's own message is preferred to the general text.
            return r.message.empty() ? std::string(kUnfinished) : r.message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(g_poll_ms.load()));
    }
}

PhaseResult run_queue_job(const JobCopy& job, const std::filesystem::path& game_root,
                          const std::filesystem::path& java_dir, std::uint64_t phase_number, QueueKind phase) {
    // Clears the previous phase's figures before the new area starts, so that they are not shown
    // under the new phase.
    edit_job(job.id, [&](QueueJob& listed) {
        listed.phase = phase;
        listed.phase_number = phase_number;
        listed.metrics = QueueMetrics{};
    });
    auto area = start_area(phase, job, game_root, java_dir);
    if (!area) return area.error();
    return follow_area(job, *area);
}

PhaseResult run_job_phases(const JobCopy& job, const std::filesystem::path& game_root,
                           const std::filesystem::path& java_base_dir) {
    std::filesystem::path java_dir = java_base_dir;
    // For the two Java kinds the job's version is a Java major version, which selects the
    // directory to work in. Other kinds leave java_dir unused.
    if (job.kind == QueueKind::java || job.kind == QueueKind::java_check) {
        auto work = registered_java_work();
        if (!work || !work->dir_for_major) return std::string(kJavaNotStarted);
        auto dir = work->dir_for_major(java_base_dir, job.version);
        if (!dir) return dir.error();
        java_dir = *dir;
    }
    std::uint64_t number = 0;
    for (QueueKind phase : queue_kind_phases(job.kind)) {
        ++number;
        // Catches a stop request made between phases, when no area is running to receive it.
        if (job_cancelling(job.id)) return Cancelled{};
        PhaseResult result = run_queue_job(job, game_root, java_dir, number, phase);
        // Later phases run only after a completed one. A cancelled or failed phase ends the job
        // with that result.
        if (!std::holds_alternative<Completed>(result)) return result;
    }
    return Completed{};
}

void store_result(std::uint32_t id, const PhaseResult& result) {
    edit_job(id, [&](QueueJob& job) {
        // Speed and time left mean nothing for a finished job; the file and byte counts stay as
        // last polled.
        job.metrics.rate.reset();
        job.metrics.eta_seconds.reset();
        // A stop request that arrives too late to interrupt the work still ends as done, because
        // the result decides and not the job's current state.
        if (std::holds_alternative<Completed>(result)) {
            job.state = QueueState::done;
        } else if (std::holds_alternative<Cancelled>(result)) {
            job.state = QueueState::cancelled;
            job.metrics.message = kJobCancelled;
        } else {
            job.state = QueueState::error;
            job.metrics.message = std::get<std::string>(result);
        }
    });
}

// Takes the next queued job, or ends the worker when there is none.
std::optional<JobCopy> take_next_job() {
    // The search and the lowering of worker_running happen under one lock. Code that adds a job
    // under that lock therefore either has it found here or sees that no worker is running.
    auto queue = lock_download_queue();
    if (!queue) return std::nullopt;
    for (QueueJob& job : (*queue)->jobs) {
        if (job.state != QueueState::queued) continue;
        // Marked before the lock is released, so the job is no longer queued when the next search
        // comes.
        job.state = QueueState::running;
        return JobCopy{job.id, job.kind, job.version};
    }
    (*queue)->worker_running = false;
    return std::nullopt;
}

}  // namespace

RateTracker::Figures RateTracker::update(const std::string& state, std::uint64_t bytes_done,
                                         std::uint64_t bytes_total, std::uint64_t downloaded, Clock::time_point now) {
    // Hides a time left above the limit without discarding it from eta_.
    auto report = [this]() -> Figures {
        std::optional<std::uint64_t> eta = eta_;
        if (eta && *eta > kMaxEtaSeconds) eta.reset();
        return {rate_, eta};
    };
    // Other states transfer nothing worth measuring. Dropping the sample makes the next transfer
    // start from a new baseline.
    if (state != "downloading" && state != "running") {
        sample_.reset();
        rate_.reset();
        eta_.reset();
        return {};
    }
    // A new state or a counter that went backwards starts a new measurement. This also keeps the
    // unsigned subtractions below from wrapping.
    if (!sample_ || state != sample_->state || bytes_done < sample_->done || downloaded < sample_->moved) {
        sample_ = Sample{state, bytes_done, downloaded, now};
        rate_.reset();
        eta_.reset();
        return {};
    }
    const double elapsed = std::chrono::duration<double>(now - sample_->at).count();
    // Within a second of the baseline the old figures are repeated and the baseline stays, so the
    // window grows. With polls 400 ms apart, those at 0.4 s and 0.8 s repeat and the one at 1.2 s
    // computes.
    if (elapsed < 1.0) return report();
    rate_ = to_count(static_cast<double>(downloaded - sample_->moved) / elapsed);
    // A time left needs both counters to have moved: bytes_done growing without a transfer says
    // nothing about network speed. The condition also rules out a zero divisor and a negative
    // remainder. With 4 MB done in 1.5 s and 10 MB to go, 1.5 × 10 / 4 = 3.75, which rounds up to
    // 4 s.
    if (downloaded != sample_->moved && bytes_done != sample_->done && bytes_done < bytes_total) {
        eta_ = to_count(std::ceil(elapsed * static_cast<double>(bytes_total - bytes_done) /
                                  static_cast<double>(bytes_done - sample_->done)));
    } else {
        eta_.reset();
    }
    sample_ = Sample{state, bytes_done, downloaded, now};
    return report();
}

// Nobody can join the thread, so its end is visible only through what the body itself signals,
// such as a running flag.
Result<void> start_detached_thread(std::string name, std::function<void()> body) {
#ifdef NOLT_TEST_HOOKS
    {
        std::lock_guard lock(g_failing_mutex);
        if (!g_failing_thread.empty() && g_failing_thread == name) {
            return fail(std::make_error_code(std::errc::resource_unavailable_try_again).message());
        }
    }
#endif
    // std::system_error is how the standard library reports that a thread could not be created. It
    // becomes a Result so that callers can lower the flags they took.
    try {
        tasks::start_named_thread(std::move(name), std::move(body)).detach();
    } catch (const std::system_error& e) {
        return fail(e.code().message());
    }
    return {};
}

void run_queue_worker(const std::filesystem::path& game_root, const std::filesystem::path& java_base_dir) {
    while (auto job = take_next_job()) {
        PhaseResult result;
        // An exception becomes this job's error, so the worker goes on with the next job.
        try {
            result = run_job_phases(*job, game_root, java_base_dir);
        } catch (const std::exception& e) {
            result = std::string(e.what());
        }
        store_result(job->id, result);
    }
}

#ifdef NOLT_TEST_HOOKS
void fail_thread_start_for_tests(std::string name) {
    std::lock_guard lock(g_failing_mutex);
    g_failing_thread = std::move(name);
}

void set_poll_interval_for_tests(std::chrono::milliseconds interval) { g_poll_ms.store(interval.count()); }
#endif

}  // namespace nolt::download_queue
