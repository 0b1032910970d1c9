/*
 * Takes the game state record through a launch, a running game and its end, and checks what
 * readers see at each step. Most tests build a GameWatch with running_launch, put a ScriptedGame
 * in it whose exit they set through a shared Control, and hand the watch to wait_game_process on
 * their own thread or a second one. The record, the queue and the watcher-start switch outlive a
 * single test, so the fixture resets them. The queue hold travels inside the watch, which is why
 * the tests look at the queue once the watcher has ended.
 */
#include "game_launch/game_state.hpp"

#include "download_queue/queue.hpp"
#include "platform/process.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace nolt::game_launch {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

// A game process the test ends when it chooses, with the exit it chooses.
class ScriptedGame final : public GameProcess {
public:
    // Shared by the test and the game, because the game itself is moved into the watch and the
    // test can no longer reach it there.
    struct Control {
        std::mutex mutex;
        std::condition_variable changed;
        // Set on entry to wait_for_exit and not cleared again, so a test can also prove that the
        // wait was never reached.
        bool waiting = false;
        // Empty while the game runs. A failure held here stands for a wait that failed, not for an
        // exit code.
        std::optional<Result<std::int32_t>> exit;
        bool terminated = false;

        // May be called before anyone waits: wait_for_exit then finds the exit set and returns at
        // once, which lets a test run the watcher on its own thread.
        void end_with(Result<std::int32_t> result) {
            std::lock_guard lock(mutex);
            exit = std::move(result);
            changed.notify_all();
        }
        void wait_until_waited_for() {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return waiting; });
        }
    };

    explicit ScriptedGame(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    // Announces the wait before blocking. Both directions share one condition variable, so each
    // side rechecks its own predicate after a wake-up.
    Result<std::int32_t> wait_for_exit() override {
        std::unique_lock lock(control_->mutex);
        control_->waiting = true;
        control_->changed.notify_all();
        control_->changed.wait(lock, [&] { return control_->exit.has_value(); });
        return *control_->exit;
    }
    void terminate() override { control_->terminated = true; }

private:
    std::shared_ptr<Control> control_;
};

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        // The switch goes off first, so that a later test can start a watcher again.
        fail_watcher_start_for_tests(false);
        reset();
    }

    static void reset() {
        reset_game_state_for_tests();
        // Clear the poison mark before locking, so a queue that a test left poisoned can be
        // replaced with an empty one.
        process_wide<download_queue::DownloadQueue>().set_poisoned_for_tests(false);
        auto queue = download_queue::lock_download_queue();
        ASSERT_TRUE(queue);
        **queue = download_queue::DownloadQueue{};
    }

    // A queue that cannot be locked reads as not held.
    static bool queue_held() {
        auto queue = download_queue::lock_download_queue();
        return queue && (*queue)->hold;
    }

    // A launch as it stands just before the watcher starts: "running", the
    // queue held, the process in its slot.
    static GameWatch running_launch(std::unique_ptr<GameProcess> process, std::string instance = "survival") {
        // EXPECT rather than ASSERT, since ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(begin_launch(instance));
        auto hold = download_queue::QueueHold::take();
        EXPECT_TRUE(hold);
        const auto launch_start = std::chrono::steady_clock::now();
        mark_game_running(instance, launch_start);
        // Played time counts from this second clock reading, preparation from launch_start. Moving
        // the hold in makes the watch its owner.
        return GameWatch{instance, std::chrono::steady_clock::now(), make_game_child(std::move(process)), std::move(*hold), {}};
    }

    static GameStatus snapshot() {
        auto status = game_status_snapshot();
        EXPECT_TRUE(status) << status.error();
        return status ? *status : GameStatus{};
    }

    // Polls the record the way the page does, until it leaves `state`.
    static GameStatus wait_while(std::string_view state) {
        // Bounds the polling: after 30 seconds the unchanged status is returned and the caller's
        // checks fail instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            auto status = snapshot();
            if (status.state != state || std::chrono::steady_clock::now() > deadline) return status;
            std::this_thread::yield();
        }
    }
};

TEST_F(GameStateTest, BeforeAnyLaunchTheRecordIsIdleWithNullFieldsInFixedOrder) {
    EXPECT_FALSE(is_game_busy());
    const auto json = game_status_json(snapshot());
    // Compared as text because the order of the keys is part of what is checked.
    EXPECT_EQ(json.dump(), R"({"state":"idle","instance":null,"exitCode":null,"preparationMs":null,"startedAt":null,"playedMs":null})");
}

TEST_F(GameStateTest, FullRecordIsWrittenAsIntegers) {
    // The last value is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold
    // exactly, so a detour through either would change the digits.
    const GameStatus status{"error", "a", -1073741819, 12, 1700000000000, 18446744073709551615ull};
    EXPECT_EQ(game_status_json(status).dump(),
              R"({"state":"error","instance":"a","exitCode":-1073741819,"preparationMs":12,"startedAt":1700000000000,"playedMs":18446744073709551615})");
}

TEST_F(GameStateTest, CheckingIsTakenByOneLaunchAndIsBusyBeforeAnyProcess) {
    ASSERT_TRUE(begin_launch("first"));
    EXPECT_TRUE(is_game_busy());
    const auto second = begin_launch("second");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), kGameAlreadyStarting);
    const auto status = snapshot();
    EXPECT_EQ(status.state, "checking");
    EXPECT_EQ(status.instance, "first");
}

TEST_F(GameStateTest, ConcurrentLaunchesLetExactlyOneThrough) {
    constexpr int kLaunches = 16;
    // Holds the tasks back until all have been created, so that their calls overlap as much as
    // possible.
    std::promise<void> go;
    auto start = go.get_future().share();
    std::vector<std::future<bool>> launches;
    for (int i = 0; i < kLaunches; ++i) {
        // The async policy matters: deferred tasks would run one after another inside get() and
        // there would be no race to test.
        launches.push_back(std::async(std::launch::async, [start, i] {
            start.wait();
            return begin_launch("i" + std::to_string(i)).has_value();
        }));
    }
    go.set_value();
    int accepted = 0;
    for (auto& launch : launches) accepted += launch.get() ? 1 : 0;
    EXPECT_EQ(accepted, 1);
}

TEST_F(GameStateTest, FailedLaunchReadsErrorWithEveryFieldNull) {
    ASSERT_TRUE(begin_launch("broken"));
    // This path drops the instance name too, unlike an end recorded by the watcher, which keeps
    // it.
    mark_launch_failed();
    EXPECT_FALSE(is_game_busy());
    EXPECT_EQ(game_status_json(snapshot()).dump(),
              R"({"state":"error","instance":null,"exitCode":null,"preparationMs":null,"startedAt":null,"playedMs":null})");
    // An ended launch no longer blocks the next one, which clears the old fields.
    ASSERT_TRUE(begin_launch("again"));
    EXPECT_EQ(snapshot().instance, "again");
}

TEST_F(GameStateTest, RunningRecordsPreparationAndWallClockStart) {
    const auto before = unix_milliseconds(std::chrono::system_clock::now());
    ASSERT_TRUE(begin_launch("x"));
    // Puts the launch start in the past instead of sleeping. The value must then be at least 1500,
    // while the upper bound leaves room for a slow machine and still catches a wrong unit: 1500 ms
    // in microseconds would be 1500000.
    mark_game_running("x", std::chrono::steady_clock::now() - 1500ms);
    const auto status = snapshot();
    EXPECT_EQ(status.state, "running");
    ASSERT_TRUE(status.preparation_ms);
    EXPECT_GE(*status.preparation_ms, 1500u);
    EXPECT_LT(*status.preparation_ms, 60'000u);
    ASSERT_TRUE(status.started_at && before);
    EXPECT_GE(*status.started_at, *before);
    EXPECT_FALSE(status.played_ms);
    EXPECT_TRUE(is_game_busy());
}

// One way for a game to end: exit is what the wait returns, the fields after it are what the
// record must then hold.
struct EndCase {
    const char* name;
    Result<std::int32_t> exit;
    const char* state;
    std::optional<std::int32_t> code;
    bool played;
};

TEST_F(GameStateTest, WatcherRecordsHowTheGameEndedAndFreesTheQueue) {
    const EndCase cases[] = {
        {"normal exit", 0, "exited", 0, true},
        {"crash", 1, "error", 1, true},
        {"code above the signed range", -1073741819, "error", -1073741819, true},
        {"wait failed", fail("wait failed"), "error", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so each round clears the previous record itself.
        reset();
        auto control = std::make_shared<ScriptedGame::Control>();
        auto watch = running_launch(std::make_unique<ScriptedGame>(control), "inst");
        // Read while the game runs, to show below that the end of the game leaves both values
        // alone.
        const auto preparation = snapshot().preparation_ms;
        const auto started_at = snapshot().started_at;
        ASSERT_TRUE(queue_held());

        std::thread watcher([w = std::move(watch)]() mutable { wait_game_process(std::move(w)); });
        // Without this the checks below could pass before the watcher had even taken up the
        // process.
        control->wait_until_waited_for();
        // The process is gone from the slot, the game is still running.
        EXPECT_EQ(snapshot().state, "running");
        EXPECT_TRUE(queue_held());
        control->end_with(c.exit);
        // The watcher thread writes the record and frees the queue, so after the join both can be
        // read without polling.
        watcher.join();

        const auto status = snapshot();
        EXPECT_EQ(status.state, c.state);
        EXPECT_EQ(status.instance, "inst");
        EXPECT_EQ(status.exit_code, c.code);
        EXPECT_EQ(status.played_ms.has_value(), c.played);
        EXPECT_EQ(status.preparation_ms, preparation);
        EXPECT_EQ(status.started_at, started_at);
        EXPECT_FALSE(is_game_busy());
        EXPECT_FALSE(queue_held());
    }
}

TEST_F(GameStateTest, PlayedTimeCountsFromTheWatchStart) {
    auto control = std::make_shared<ScriptedGame::Control>();
    auto watch = running_launch(std::make_unique<ScriptedGame>(control));
    // The exit is set before the wait, so nothing blocks, and 90 s must read as at least 90000 ms.
    // The upper bound allows another minute for a slow run.
    watch.watch_start -= 90s;  // as if the game had been played for a minute and a half
    control->end_with(0);
    wait_game_process(std::move(watch));
    const auto played = snapshot().played_ms;
    ASSERT_TRUE(played);
    EXPECT_GE(*played, 90'000u);
    EXPECT_LT(*played, 150'000u);
}

TEST_F(GameStateTest, EmptySlotEndsAsErrorWithoutCode) {
    auto watch = running_launch(nullptr);
    wait_game_process(std::move(watch));
    const auto status = snapshot();
    EXPECT_EQ(status.state, "error");
    EXPECT_EQ(status.instance, "survival");
    EXPECT_FALSE(status.exit_code);
    EXPECT_FALSE(status.played_ms);
    EXPECT_FALSE(queue_held());
}

TEST_F(GameStateTest, PoisonedChildSlotCountsAsNoProcess) {
    auto control = std::make_shared<ScriptedGame::Control>();
    // Set in advance so that an unexpected wait would return and fail the check on waiting, rather
    // than hang the test.
    control->end_with(0);
    auto watch = running_launch(std::make_unique<ScriptedGame>(control));
    watch.child->set_poisoned_for_tests(true);
    wait_game_process(std::move(watch));
    EXPECT_EQ(snapshot().state, "error");
    EXPECT_FALSE(control->waiting);
    EXPECT_FALSE(queue_held());
}

TEST_F(GameStateTest, PoisonedRecordIsBusyUnreadableAndSkippedByWriters) {
    auto control = std::make_shared<ScriptedGame::Control>();
    control->end_with(0);
    auto watch = running_launch(std::make_unique<ScriptedGame>(control));
    // Poisoned only now, because running_launch has to write the record first.
    game_state_for_tests().set_poisoned_for_tests(true);

    const auto read = game_status_snapshot();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), kGameStateUnavailable);
    // A record that cannot be read counts as busy, so no second game is started on a guess.
    EXPECT_TRUE(is_game_busy());
    EXPECT_EQ(begin_launch("y").error(), kGameStateUnavailable);
    mark_launch_failed();  // skipped, no crash
    wait_game_process(std::move(watch));
    EXPECT_FALSE(queue_held());  // the queue is freed even so
}

TEST_F(GameStateTest, WatcherThreadEndsARealChildAndTheQueueTakesJobsAgain) {
    platform::ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "exit 3"};
    auto child = platform::Process::start(options);
    ASSERT_TRUE(child) << child.error();
    // The watcher runs on a thread this test cannot join, so the results below are polled for.
    ASSERT_TRUE(start_game_watcher(running_launch(watch_platform_process(std::move(*child)))));

    const auto status = wait_while("running");
    EXPECT_EQ(status.state, "error");
    EXPECT_EQ(status.exit_code, 3);
    // The hold is released right after the record is written; wait for it the same way.
    nolt::testing::wait_until([] { return !queue_held(); }, 30s);
    EXPECT_TRUE(download_queue::hold_download_queue());
}

TEST_F(GameStateTest, WatcherThatCannotStartFreesTheQueue) {
    auto control = std::make_shared<ScriptedGame::Control>();
    auto watch = running_launch(std::make_unique<ScriptedGame>(control));
    // Keeps a handle to the slot, since the watch is moved away below.
    auto child = watch.child;
    fail_watcher_start_for_tests(true);
    const auto started = start_game_watcher(std::move(watch));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), kCannotWatchGame);
    EXPECT_FALSE(queue_held());
    // The process is still in the slot for the launch to stop.
    auto slot = child->lock(kPoisonedLockMessage);
    ASSERT_TRUE(slot);
    // The first dereference reaches the slot, the second the process pointer in it.
    EXPECT_TRUE(**slot);
}

TEST(GameClock, MillisecondsSaturateAndTheWallClockStartsIn1970) {
    using std::chrono::system_clock;
    // A negative span becomes 0 instead of wrapping to a huge unsigned number, and the next line
    // shows that fractions are cut off, not rounded: 1999.999 ms gives 1999.
    EXPECT_EQ(whole_milliseconds(-5s), 0u);
    EXPECT_EQ(whole_milliseconds(1999999us), 1999u);
    EXPECT_EQ(unix_milliseconds(system_clock::time_point{}), 0u);
    EXPECT_EQ(unix_milliseconds(system_clock::time_point{} + 1234567ms), 1234567u);
    // A time before 1970 has no value at all here, where a negative span gives 0.
    EXPECT_FALSE(unix_milliseconds(system_clock::time_point{} - 1ms));
}

}  // namespace
}  // namespace nolt::game_launch
