/*
 * Drives the download queue through its public calls (submit, cancel, retry, hold, clear) and
 * reads the results back from snapshots. The fixture registers steerable areas for Fabric, Quilt
 * and Java, while vanilla phases go through the downloader against a fake world. Jobs run on a
 * worker thread, so tests poll for a state before they check it, and hold an area's run when they
 * need a job to stay active. The queue and the vanilla running flag outlive a single test, so
 * teardown releases held runs, waits for the worker and empties the list. The rate tracker is
 * tested apart, with made-up time points and no threads.
 */
#include "download_queue/hold.hpp"
#include "download_queue/queue.hpp"
#include "download_queue/worker.hpp"
#include "downloader/flags.hpp"
#include "downloader/install_status.hpp"
#include "downloader/workers.hpp"
#include "fake_area.hpp"
#include "fakeworld/mojang_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nolt::download_queue {
namespace {

using namespace std::chrono_literals;
using testing::FakeArea;
namespace fs = std::filesystem;

// Calls pred about every 5 ms until it holds or the timeout has passed. The answer has to be
// checked, because a timeout only gives false and does not fail the test by itself.
template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds timeout = 20s) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One more try after the deadline catches a condition that came true during the last sleep,
    // and runs pred at least once even with a zero timeout.
    return pred();
}

// The guard lives only for this call, so the worker can go on between two polls. A lock that fails
// counts as "not idle", which keeps a waiter polling.
bool worker_idle() {
    auto q = lock_download_queue();
    return q && !(*q)->worker_running;
}

// Gives a copy taken from a snapshot, so it stays valid when the list changes, but it also grows
// stale: ask again for a newer state. An unknown id and a failed snapshot both give nullopt.
std::optional<QueueJob> job(std::uint32_t id) {
    auto jobs = queue_jobs_snapshot();
    if (!jobs) return std::nullopt;
    for (const auto& j : *jobs) {
        if (j.id == id) return j;
    }
    return std::nullopt;
}

// The id must be in the list, since the optional is read without a check.
QueueState state_of(std::uint32_t id) { return job(id)->state; }

// An id that is not in the list counts as unfinished, so waiting for it ends in a timeout rather
// than a false success.
bool finished(std::uint32_t id) {
    auto j = job(id);
    return j && !is_active(j->state);
}

// Steers each test's own areas and world against a queue that is shared by the tests of the
// process. Jobs start as soon as they are submitted, so everything they use must be set up before
// the first submit.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short intervals here and for the retry pause keep the tests quick, since many of them
        // wait for a phase to be noticed as ended.
        set_poll_interval_for_tests(10ms);
        downloader::set_retry_pause_for_tests(10ms);
        fail_thread_start_for_tests("");
        world_.use_for_transport();
        root_ = world_.folder() / "root";
        java_base_ = world_.folder() / "runtime/java-21";
        // The areas are fixture members and live for one test, so every test registers its own.
        fabric_.register_as_loader(LoaderArea::fabric, "fabric");
        quilt_.register_as_loader(LoaderArea::quilt, "quilt");
        java_.register_as_java(java_base_);
    }

    // The order matters: held runs and stalled responses are let go first, because a run that
    // still waits would keep the worker busy until the wait below times out.
    void TearDown() override {
        fabric_.release();
        quilt_.release();
        java_.release();
        world_.release_stalls();
        // The worker must be idle before the list is cleared and before the areas are destroyed,
        // as a running job still uses both.
        EXPECT_TRUE(wait_until(worker_idle));
        // Jobs and the hold are reset for the next test, but last_id is not. Ids therefore depend
        // on the tests that ran before, and the tests compare them with each other instead of with
        // fixed numbers.
        auto q = lock_download_queue();
        ASSERT_TRUE(q);
        (*q)->jobs.clear();
        (*q)->hold = false;
        fail_thread_start_for_tests("");
    }

    Result<std::uint32_t> submit(std::string_view kind, std::string_view version) {
        return submit_queue_job(root_, java_base_, kind, version);
    }

    // Members are destroyed in reverse order, so the world, whose folder holds both paths below,
    // goes after the areas.
    fakeworld::FakeWorld world_;
    fs::path root_;
    fs::path java_base_;
    FakeArea fabric_;
    FakeArea quilt_;
    FakeArea java_;
};

// The hold shows the order of the checks: a bad kind or version still gets its own message, so it
// is refused before the hold is looked at. It also keeps the valid requests from starting any
// work.
TEST_F(QueueTest, SubmitChecksKindAndVersionFirst) {
    struct Case {
        const char* kind;
        const char* version;
        const char* message;
    };
    // With the queue held, every request that passes the checks meets the hold.
    const char* held = "Poczekaj na zakończenie kontroli instancji.";
    // The rows sit at the edges of the rules. Kinds match exactly, so "Java" and "vanilla " with a
    // space fail. "java" takes an empty version or 8 but not 21, and "java-check" takes 17 but not
    // 11. A game patch number may have three digits (1.21.123) but not four (1.21.1234).
    const std::vector<Case> cases = {
        {"Java", "", "Nieznany typ zadania."},       {"vanilla ", "1.21", "Nieznany typ zadania."},
        {"java", "21", "Nieprawidłowa wersja Java."}, {"java-check", "11", "Nieprawidłowa wersja Java."},
        {"java", "", held},                           {"java", "8", held},
        {"java-check", "17", held},                   {"vanilla", "1.20", held},
        {"vanilla", "1.21.123", held},                {"game-quilt", "1.21.4", held},
        {"vanilla", "1.19.4", "Obsługiwane są wersje 1.20.x / 1.21.x."},
        {"fabric", "1.21.1234", "Obsługiwane są wersje 1.20.x / 1.21.x."},
        {"quilt", "1.21-pre1", "Obsługiwane są wersje 1.20.x / 1.21.x."},
    };
    ASSERT_TRUE(hold_download_queue());
    for (const Case& c : cases) {
        auto id = submit(c.kind, c.version);
        ASSERT_FALSE(id) << c.kind << " " << c.version;
        EXPECT_EQ(id.error(), c.message) << c.kind << " " << c.version;
    }
    // A refused request must leave no entry behind, whichever check refused it.
    EXPECT_TRUE(queue_jobs_snapshot()->empty());
}

// Twins are jobs with the same kind and the same version. Submitting one again while it is active
// answers the existing id and adds nothing to the list.
TEST_F(QueueTest, TwinsShareAnIdUntilFinished) {
    // Without the hold the first job could finish before the second submit, which would then
    // rightly get a new id.
    fabric_.hold_runs(true);
    auto first = submit("fabric", "1.21.4");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(submit("fabric", "1.21.4"), *first);
    auto other_kind = submit("game-fabric", "1.21.4");
    ASSERT_TRUE(other_kind);
    // "game-fabric" also installs Fabric, but it is another kind and so no twin: the list now
    // holds two jobs.
    EXPECT_NE(*other_kind, *first);
    EXPECT_EQ(queue_jobs_snapshot()->size(), 2u);
    ASSERT_TRUE(wait_until([&] { return state_of(*first) == QueueState::running; }));
    // The job turns "running" when it is taken; its phase is prepared a moment later.
    ASSERT_TRUE(wait_until([&] { return fabric_.prepared_message() == "fabric catalog…"; }));
    // The same answer is expected now that the job is surely running, not just queued.
    EXPECT_EQ(submit("fabric", "1.21.4"), *first);
    // The second job stays queued while the first runs; cancel it before it starts.
    EXPECT_TRUE(cancel_queue_job(*other_kind));
    // A queued job has no thread to stop, so it is cancelled at once and does not pass through
    // "cancelling".
    EXPECT_EQ(state_of(*other_kind), QueueState::cancelled);
    fabric_.release();
    ASSERT_TRUE(wait_until([&] { return finished(*first); }));
    EXPECT_EQ(state_of(*first), QueueState::done);
    EXPECT_EQ(job(*first)->metrics.message, "ok");
    EXPECT_EQ(fabric_.run_thread(), "fake-fabric");
    auto again = submit("fabric", "1.21.4");
    ASSERT_TRUE(again);
    // A finished job is no twin any more, so the same request gets a new id, above the highest one
    // given so far.
    EXPECT_GT(*again, *other_kind);
    ASSERT_TRUE(wait_until([&] { return finished(*again); }));
    EXPECT_EQ(fabric_.runs(), 2);  // the cancelled job never ran
}

// The list is filled by hand under the lock, which reaches both limits without running a single
// job.
TEST_F(QueueTest, FullListAndIdLimit) {
    {
        // The guard's block ends before submit is called, because the queue's own calls need the
        // same lock.
        auto q = lock_download_queue();
        ASSERT_TRUE(q);
        for (std::uint32_t i = 0; i < kMaxQueueJobs; ++i) {
            QueueJob j;
            j.id = ++(*q)->last_id;
            // The first entry ends in error so that it can be retried later; a job that is done
            // could not be.
            j.state = i == 0 ? QueueState::error : QueueState::done;
            (*q)->jobs.push_back(j);
        }
    }
    // Finished jobs take up room too: nothing here is active, yet the list is full until it is
    // cleared.
    EXPECT_EQ(submit("fabric", "1.21.4").error(), "Kolejka jest pełna. Wyczyść zakończone zadania.");
    std::uint32_t errored = 0;
    {
        auto q = lock_download_queue();
        // The hand-made entry gets a real kind and version, because the retry will run it. The
        // last id becomes the largest 32-bit value, so one more would wrap round to 0.
        errored = (*q)->jobs.front().id;
        (*q)->jobs.front().kind = QueueKind::fabric;
        (*q)->jobs.front().version = "1.21.4";
        (*q)->last_id = 4294967295u;
    }
    // Retry ignores both limits.
    EXPECT_EQ(retry_queue_job(root_, java_base_, errored), errored);
    ASSERT_TRUE(wait_until([&] { return finished(errored); }));
    ASSERT_TRUE(clear_finished_jobs());
    EXPECT_TRUE(queue_jobs_snapshot()->empty());
    // The list is empty now, so this refusal can come only from the id limit.
    EXPECT_EQ(submit("fabric", "1.21.4").error(), "Limit identyfikatorów kolejki.");
    // Teardown leaves last_id alone, and at its top value it would make submits in later tests
    // fail.
    lock_download_queue().value()->last_id = 100;
}

// A cancel by id reaches any active job, while a cancel by area looks at the phase that is running
// now and leaves queued jobs alone.
TEST_F(QueueTest, CancelRules) {
    EXPECT_EQ(cancel_queue_job(999999).error(), "Nie znaleziono zadania.");
    fabric_.hold_runs(true);
    const auto running = *submit("fabric", "1.21.4");
    const auto queued = *submit("quilt", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return state_of(running) == QueueState::running; }));
    // A cancel by area meets the job once its Fabric phase has begun.
    ASSERT_TRUE(wait_until([&] { return job(running)->phase.has_value(); }));
    // The queued Quilt job must not be touched by this call, and "vanilla" finds no match because
    // the running phase is Fabric.
    cancel_queue_job_of_kind("quilt");  // not an accepted area
    cancel_queue_job_of_kind("vanilla");
    EXPECT_EQ(state_of(running), QueueState::running);
    EXPECT_EQ(state_of(queued), QueueState::queued);
    cancel_queue_job_of_kind("fabric");
    // The state is "cancelling" and not yet "cancelled", since the area's thread still has to see
    // its flag and end.
    EXPECT_EQ(state_of(running), QueueState::cancelling);
    EXPECT_TRUE(cancel_queue_job(running));  // already cancelling: no change
    // Nothing calls release() here: the cancel flag alone ends the held run.
    ASSERT_TRUE(wait_until([&] { return finished(running); }));
    EXPECT_EQ(state_of(running), QueueState::cancelled);
    EXPECT_EQ(job(running)->metrics.message, "Anulowano. Poprawne pliki pozostają na dysku.");
    EXPECT_TRUE(fabric_.cancel.load());
    // Cancelling one job does not stop the worker, which goes on to the Quilt job.
    ASSERT_TRUE(wait_until([&] { return finished(queued); }));
    EXPECT_EQ(state_of(queued), QueueState::done);
    EXPECT_EQ(cancel_queue_job(queued).error(), "Zadanie jest już zakończone.");
}

// A retry works only on a job that did not end well. It keeps the id, moves the entry to the end
// of the list and gives way to an active twin.
TEST_F(QueueTest, RetryMovesToTheEndOrFindsTheTwin) {
    fabric_.finish_with("error", "fabric broke");
    const auto failed = *submit("fabric", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(failed); }));
    EXPECT_EQ(state_of(failed), QueueState::error);
    EXPECT_EQ(job(failed)->metrics.message, "fabric broke");
    quilt_.finish_with("done", "q");
    const auto done = *submit("quilt", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(done); }));
    EXPECT_EQ(retry_queue_job(root_, java_base_, done).error(), "Można ponowić tylko przerwane zadanie.");
    EXPECT_EQ(retry_queue_job(root_, java_base_, 999999).error(), "Nie znaleziono zadania.");

    // While a twin is active, the retry answers its id and leaves the job alone.
    fabric_.finish_with("done", "ok");
    // The twin is held so that it is still active when the retry is asked for.
    fabric_.hold_runs(true);
    const auto twin = *submit("fabric", "1.21.4");
    EXPECT_EQ(retry_queue_job(root_, java_base_, failed), twin);
    EXPECT_EQ(state_of(failed), QueueState::error);
    fabric_.release();
    ASSERT_TRUE(wait_until([&] { return finished(twin); }));

    fabric_.hold_runs(false);
    // A job can be finished while the worker is still on its way out. Waiting for idle makes the
    // retry start from a queue at rest.
    ASSERT_TRUE(wait_until(worker_idle));
    EXPECT_EQ(retry_queue_job(root_, java_base_, failed), failed);
    auto jobs = *queue_jobs_snapshot();
    // The list was failed, done, twin; after the retry it is done, twin, failed, with the ids
    // unchanged.
    EXPECT_EQ(jobs.back().id, failed);
    ASSERT_TRUE(wait_until([&] { return finished(failed); }));
    EXPECT_EQ(state_of(failed), QueueState::done);
}

// The hold and the queue shut each other out: it is refused while there is work, and once taken it
// refuses submit and retry but not cancel or clear.
TEST_F(QueueTest, HoldRefusesNewWorkOnly) {
    fabric_.hold_runs(true);
    const auto id = *submit("fabric", "1.21.4");
    EXPECT_EQ(hold_download_queue().error(), "Poczekaj na zakończenie kolejki pobierania.");
    fabric_.release();
    // Both conditions are needed, because the job ends before the worker does and a hold in
    // between could still be refused.
    ASSERT_TRUE(wait_until([&] { return finished(id) && worker_idle(); }));
    ASSERT_TRUE(hold_download_queue());
    // The hold is not counted: a second one is refused, with the same text as for a busy queue.
    EXPECT_EQ(hold_download_queue().error(), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_EQ(submit("vanilla", "1.21.4").error(), "Poczekaj na zakończenie kontroli instancji.");
    {
        // The job ended as done, which a retry would refuse for that reason. Turned into an error
        // it passes that rule, so the refusal below comes from the hold.
        auto q = lock_download_queue();
        (*q)->jobs.front().state = QueueState::error;
    }
    EXPECT_EQ(retry_queue_job(root_, java_base_, id).error(), "Poczekaj na zakończenie kontroli instancji.");
    EXPECT_EQ(queue_jobs_snapshot()->size(), 1u);
    EXPECT_EQ(cancel_queue_job(id).error(), "Zadanie jest już zakończone.");
    EXPECT_TRUE(clear_finished_jobs());
    EXPECT_TRUE(queue_jobs_snapshot()->empty());
    release_download_queue();
    // Taking the hold again shows that the release gave it back; it is then released once more so
    // that the queue is left open.
    EXPECT_TRUE(hold_download_queue());
    release_download_queue();
}

// Fixes the names, the order and the null values of the status JSON, on one running and one queued
// job.
TEST_F(QueueTest, StatusJsonShape) {
    fabric_.hold_runs(true);
    const auto running = *submit("fabric", "1.21.4");
    // This job waits behind the held Fabric job and so shows how an entry looks before its first
    // phase.
    const auto queued = *submit("java", "");
    // The stage comes from the area's own record, so this waits until its figures have reached the
    // job.
    ASSERT_TRUE(wait_until([&] { return job(running)->metrics.stage == "downloading"; }));
    const auto json = queue_jobs_json(*queue_jobs_snapshot());
    ASSERT_EQ(json.size(), 2u);
    // The keys are compared as lists, so a change in their order fails the test as well as a
    // change in a name.
    std::vector<std::string> keys, metric_keys;
    for (const auto& [k, v] : json[1].items()) keys.push_back(k);
    for (const auto& [k, v] : json[1]["metrics"].items()) metric_keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "version", "state", "phase", "phaseNumber", "phaseCount", "metrics"}));
    EXPECT_EQ(metric_keys, (std::vector<std::string>{"stage", "message", "filesDone", "filesTotal", "bytesDone", "bytesTotal",
                                                      "downloaded", "rate", "etaSeconds"}));
    EXPECT_EQ(json[1]["id"], queued);
    EXPECT_EQ(json[1]["kind"], "java");
    EXPECT_EQ(json[1]["state"], "queued");
    // Values that are not known yet are written as null and their keys stay. The phase number is 0
    // until a phase begins, while the count of 1 is known from the kind.
    EXPECT_TRUE(json[1]["phase"].is_null());
    EXPECT_EQ(json[1]["phaseNumber"], 0);
    EXPECT_EQ(json[1]["phaseCount"], 1);
    EXPECT_TRUE(json[1]["metrics"]["rate"].is_null());
    EXPECT_TRUE(json[1]["metrics"]["etaSeconds"].is_null());
    EXPECT_EQ(json[0]["phase"], "fabric");
    EXPECT_EQ(json[0]["metrics"]["downloaded"], 1000);  // a loader's transferred bytes
    EXPECT_EQ(json[0]["metrics"]["bytesTotal"], 0);
    fabric_.release();
    ASSERT_TRUE(wait_until([&] { return finished(queued); }));
    // A "java" job without a version works on the Java base folder itself.
    EXPECT_EQ(java_.last_argument(), java_base_.string() + "+install");
    EXPECT_EQ(java_.prepared_message(), "Sprawdzanie wydania Temurin…");
    EXPECT_EQ(job(queued)->metrics.downloaded, 500u);  // a Java job's downloaded is its bytesDone
}

// An area whose running flag is already set, here by the test, refuses the phase. That fails the
// one job and does not hold up the queue.
TEST_F(QueueTest, BusyAreaFailsTheJobAndTheNextOneRuns) {
    java_.running.store(true);  // as the launch-time Java check would hold it
    const auto blocked = *submit("java-check", "17");
    const auto next = *submit("quilt", "1.20.1");
    // Waiting for the second job is enough, because jobs run in list order and the blocked one
    // comes before it.
    ASSERT_TRUE(wait_until([&] { return finished(next); }));
    EXPECT_EQ(state_of(blocked), QueueState::error);
    EXPECT_EQ(job(blocked)->metrics.message, "Operacja Java już trwa.");
    EXPECT_EQ(state_of(next), QueueState::done);
    java_.running.store(false);

    downloader::vanilla_running_flag().store(true);
    const auto vanilla = *submit("vanilla", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(vanilla); }));
    EXPECT_EQ(job(vanilla)->metrics.message, "Instalacja już trwa.");
    // The refused job must not clear a flag it did not take, so the test does it; otherwise later
    // vanilla jobs would be refused as well.
    downloader::vanilla_running_flag().store(false);

    // A loader's busy text is the one its registered work gives.
    fabric_.running.store(true);
    const auto fabric = *submit("fabric", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(fabric); }));
    EXPECT_EQ(state_of(fabric), QueueState::error);
    EXPECT_EQ(job(fabric)->metrics.message, "fabric busy");
    fabric_.running.store(false);
}

// An area may end in error without a message. The job then shows the queue's general text instead
// of an empty one.
TEST_F(QueueTest, AreaEndingWithoutMessageAndUnsupportedJavaMajor) {
    quilt_.finish_with("error", "");
    const auto id = *submit("quilt", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(id); }));
    EXPECT_EQ(job(id)->metrics.message, "Nie udało się zakończyć instalacji.");
    EXPECT_EQ(quilt_.prepared_message(), "quilt catalog…");
    EXPECT_EQ(quilt_.run_thread(), "fake-quilt");

    // A Java check ends with "ready" rather than "done", and the job must count that as success
    // too.
    java_.finish_with("ready", "Java gotowa");
    const auto check = *submit("java-check", "8");
    ASSERT_TRUE(wait_until([&] { return finished(check); }));
    EXPECT_EQ(state_of(check), QueueState::done);
    // The version picks a folder next to the base one: from runtime/java-21 and version 8 comes
    // runtime/java-8.
    EXPECT_EQ(java_.last_argument(), (java_base_.parent_path() / "java-8").string() + "+check");
    EXPECT_EQ(java_.prepared_message(), "Odczyt instalacji Java…");
}

// Lets the start of one named thread fail at a time: the queue's worker, then the vanilla
// installer, then the Java one. Each failure must end the job with a message and leave no running
// flag set.
TEST_F(QueueTest, ThreadsThatCannotStart) {
    fail_thread_start_for_tests("nolt-download-queue");
    auto id = submit("fabric", "1.21.4");
    ASSERT_FALSE(id);
    // The caller gets a longer text than the job: a reason follows the colon, so only the
    // beginning is compared.
    EXPECT_TRUE(id.error().starts_with("Nie można uruchomić kolejki: ")) << id.error();
    auto jobs = *queue_jobs_snapshot();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, QueueState::error);
    EXPECT_EQ(jobs[0].metrics.message, "Nie można uruchomić kolejki.");
    // The running mark must be taken back, or later jobs would count on a worker that never
    // started.
    EXPECT_TRUE(worker_idle());

    // The name is matched whole: it is also the beginning of the worker's name, yet the worker
    // starts and carries the job as far as the installer.
    fail_thread_start_for_tests("nolt-download");
    const auto vanilla = *submit("vanilla", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return finished(vanilla); }));
    EXPECT_EQ(job(vanilla)->metrics.message, "Nie można uruchomić instalatora.");
    // The installer's own record must say "error" too, since it was not left to a thread that
    // never ran.
    EXPECT_EQ(downloader::vanilla_status_snapshot(root_).state, "error");
    EXPECT_FALSE(downloader::vanilla_running_flag().load());

    fail_thread_start_for_tests("nolt-java");
    const auto java = *submit("java", "");
    ASSERT_TRUE(wait_until([&] { return finished(java); }));
    EXPECT_EQ(job(java)->metrics.message, "Nie można uruchomić instalatora Java.");
    EXPECT_FALSE(java_.running.load());
}

// One "game-fabric" job runs the vanilla installer first and the Fabric area second, and reports
// them as phases 1 and 2 of 2.
TEST_F(QueueTest, GameFabricRunsBothPhasesInOrder) {
    fakeworld::MojangWorld mojang;
    mojang.serve(world_);
    // Holding Fabric keeps the job in its second phase until the test has seen the run begin.
    fabric_.hold_runs(true);
    const auto id = *submit("game-fabric", "1.21.4");
    std::vector<std::pair<std::string, std::uint64_t>> phases;
    // The predicate also records: each poll adds the phase if it differs from the last one seen.
    // Polling may miss a short phase, so afterwards only the first entry is checked here, and the
    // second phase is read from the finished job.
    ASSERT_TRUE(wait_until([&] {
        auto j = job(id);
        if (j && j->phase) {
            std::pair<std::string, std::uint64_t> p{std::string(queue_kind_name(*j->phase)), j->phase_number};
            if (phases.empty() || phases.back() != p) phases.push_back(p);
            EXPECT_EQ(j->phase_count, 2u);
        }
        return fabric_.runs() == 1;
    }));
    fabric_.release();
    ASSERT_TRUE(wait_until([&] { return finished(id); }));
    EXPECT_EQ(state_of(id), QueueState::done);
    ASSERT_GE(phases.size(), 1u);
    EXPECT_EQ(phases.front(), (std::pair<std::string, std::uint64_t>{"vanilla", 1}));
    // A finished job keeps its last phase and number instead of going back to none.
    EXPECT_EQ(job(id)->phase, QueueKind::fabric);
    EXPECT_EQ(job(id)->phase_number, 2u);
    EXPECT_EQ(fabric_.last_argument(), "1.21.4");
    EXPECT_EQ(downloader::vanilla_status_snapshot(root_).state, "done");
}

// Cancelling in the first phase must end the whole job, so that Quilt is not started on an
// unfinished game.
TEST_F(QueueTest, CancellingGameQuiltDuringItsVanillaPhase) {
    fakeworld::MojangWorld mojang;
    mojang.serve(world_);
    // One stalled game file keeps the vanilla phase from ending before the cancel arrives.
    const auto& slow = mojang.files()[2];
    fakeworld::Fault stall;
    stall.kind = fakeworld::Fault::Kind::stall;
    world_.set_fault(slow.host, slow.url_path, stall);
    const auto id = *submit("game-quilt", "1.21.4");
    ASSERT_TRUE(wait_until([&] { return world_.count_requests(slow.host, slow.url_path) > 0; }));
    // The job's kind is "game-quilt", but the cancel finds it through its current phase, which is
    // vanilla.
    cancel_queue_job_of_kind("vanilla");
    EXPECT_EQ(state_of(id), QueueState::cancelling);
    ASSERT_TRUE(wait_until([&] { return finished(id); }));
    EXPECT_EQ(state_of(id), QueueState::cancelled);
    EXPECT_EQ(job(id)->metrics.message, "Anulowano. Poprawne pliki pozostają na dysku.");
    EXPECT_EQ(quilt_.runs(), 0);
    EXPECT_EQ(downloader::vanilla_status_snapshot(root_).state, "cancelled");
    EXPECT_FALSE(job(id)->metrics.rate.has_value());
}

// The arguments are the state word, bytes done, bytes in total, bytes transferred and the time of
// the sample. The rate comes from the transferred bytes, the remaining time from total minus done.
TEST(RateTracker, RateAndEtaRule) {
    using Clock = RateTracker::Clock;
    const auto t0 = Clock::time_point{} + 1000s;
    const std::uint64_t MiB = 1 << 20;
    RateTracker r;
    EXPECT_FALSE(r.update("running", 0, 12 * MiB, 0, t0).rate);  // first sample
    EXPECT_FALSE(r.update("running", MiB, 12 * MiB, MiB, t0 + 400ms).rate);  // under a second
    // 2 MiB in 2 s since the first sample give 1 MiB/s, and the 10 MiB left give 10 s. The sample
    // at 400 ms was not taken as a new start: measured from there the rate would be 0.625 MiB/s.
    auto f = r.update("running", 2 * MiB, 12 * MiB, 2 * MiB, t0 + 2s);
    ASSERT_TRUE(f.rate);
    EXPECT_EQ(*f.rate, MiB);
    ASSERT_TRUE(f.eta_seconds);
    EXPECT_EQ(*f.eta_seconds, 10u);
    // Within the next second the figures repeat.
    f = r.update("running", 3 * MiB, 12 * MiB, 3 * MiB, t0 + 2400ms);
    EXPECT_EQ(f.rate, MiB);
    EXPECT_EQ(f.eta_seconds, 10u);
    // A new state word or a falling counter clears both.
    f = r.update("downloading", 3 * MiB, 12 * MiB, 3 * MiB, t0 + 4s);
    // The sample that brings the new word becomes the first one of a new series, so the next rate
    // is measured from 4 s.
    EXPECT_FALSE(f.rate);
    EXPECT_FALSE(f.eta_seconds);
    f = r.update("downloading", 12 * MiB, 12 * MiB, 5 * MiB, t0 + 5s);
    // Transferred bytes went from 3 to 5 MiB in one second. Bytes done jumped from 3 to 12 MiB,
    // which the rate must not follow.
    EXPECT_EQ(f.rate, 2 * MiB);
    EXPECT_FALSE(f.eta_seconds);  // nothing left to do
    EXPECT_FALSE(r.update("preparing", 0, 0, 0, t0 + 6s).rate);

    RateTracker slow;
    slow.update("running", 0, 10'000'000, 0, t0);
    // One byte per second with 9,999,999 bytes left is far beyond the limit, so the rate is given
    // without a remaining time.
    f = slow.update("running", 1, 10'000'000, 1, t0 + 1s);
    EXPECT_EQ(f.rate, 1u);
    EXPECT_FALSE(f.eta_seconds);  // more than seven days
    RateTracker week;
    week.update("running", 0, 604'801, 0, t0);
    // 604,800 bytes at one byte per second are exactly seven days, the largest remaining time that
    // is still shown.
    EXPECT_EQ(week.update("running", 1, 604'801, 1, t0 + 1s).eta_seconds, 604'800u);
}

}  // namespace
}  // namespace nolt::download_queue
