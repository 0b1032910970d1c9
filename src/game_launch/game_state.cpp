/*
 * Keeps one lock-guarded status record for the process and moves it through its phases. A launch
 * claims it with begin_launch, which writes "checking"; from there it goes to "running" or
 * "error", and the watcher thread writes the closing "exited" or "error". The busy test reads the
 * same record, so a claimed launch shuts out others until one of those closing words is written.
 * The started process travels apart from the record, in a shared slot that gives it to whoever
 * empties it first. The watcher empties it, waits, cleans up and releases the download queue last.
 */
#include "game_launch/game_state.hpp"

#include "core/task_runtime.hpp"
#include "platform/process.hpp"

#include <atomic>
#include <system_error>
#include <thread>

namespace nolt::game_launch {
namespace {

// Exists from the first use on and is never destroyed: the watcher may still
// write it while the process ends.
Guarded<GameStatus>& game_state() {
    static auto* record = new Guarded<GameStatus>();
    return *record;
}

#ifdef NOLT_TEST_HOOKS
std::atomic<bool> g_fail_watcher_start{false};
#endif

// The two words that refuse a new launch; "idle", "exited" and "error" all let one begin.
bool busy_word(std::string_view state) { return state == kStateRunning || state == kStateChecking; }

class PlatformGame final : public GameProcess {
public:
    explicit PlatformGame(platform::Process process) : process_(std::move(process)) {}
    Result<std::int32_t> wait_for_exit() override {
        NOLT_TRY(const auto status, process_.wait());
        return status.code;
    }
    void terminate() override { process_.kill_group(); }

private:
    platform::Process process_;
};

template <class T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::unique_ptr<GameProcess> watch_platform_process(platform::Process process) {
    return std::make_unique<PlatformGame>(std::move(process));
}

GameChild make_game_child(std::unique_ptr<GameProcess> process) {
    return std::make_shared<Guarded<std::unique_ptr<GameProcess>>>(std::move(process));
}

// Truncates to whole milliseconds, so 1999 microseconds gives 1. The test for zero or less keeps a
// negative count from wrapping to a huge unsigned number.
std::uint64_t whole_milliseconds(std::chrono::steady_clock::duration span) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    return ms <= 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::optional<std::uint64_t> unix_milliseconds(std::chrono::system_clock::time_point now) {
    if (now.time_since_epoch().count() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

Result<GameStatus> game_status_snapshot() { return game_state().snapshot(kGameStateUnavailable); }

nlohmann::ordered_json game_status_json(const GameStatus& status) {
    return nlohmann::ordered_json{{"state", status.state},
                                  {"instance", or_null(status.instance)},
                                  {"exitCode", or_null(status.exit_code)},
                                  {"preparationMs", or_null(status.preparation_ms)},
                                  {"startedAt", or_null(status.started_at)},
                                  {"playedMs", or_null(status.played_ms)}};
}

bool is_game_busy() {
    const auto status = game_status_snapshot();
    return !status || busy_word(status->state);
}

Result<void> begin_launch(std::string_view instance) {
    // Test and set under one hold of the lock: two launches cannot both pass.
    NOLT_TRY(auto state, game_state().lock(kGameStateUnavailable));
    if (busy_word(state->state)) return fail(std::string(kGameAlreadyStarting));
    // Built from a fresh GameStatus, so the exit code and times of the previous game do not show
    // beside "checking".
    GameStatus checking;
    checking.state = std::string(kStateChecking);
    checking.instance = std::string(instance);
    *state = std::move(checking);
    return {};
}

void mark_game_running(std::string_view instance, std::chrono::steady_clock::time_point launch_start) {
    // Both clocks are read before the lock is taken, so waiting for it does not lengthen the
    // measured preparation.
    const auto preparation = whole_milliseconds(std::chrono::steady_clock::now() - launch_start);
    const auto started_at = unix_milliseconds(std::chrono::system_clock::now());
    auto state = game_state().lock(kGameStateUnavailable);
    if (!state) return;
    (*state)->state = std::string(kStateRunning);
    (*state)->instance = std::string(instance);
    (*state)->exit_code.reset();
    (*state)->preparation_ms = preparation;
    (*state)->started_at = started_at;
}

// Leaves the times as they stand: empty when the launch failed before mark_game_running, filled
// when only the watcher could not start.
void mark_launch_failed() {
    auto state = game_state().lock(kGameStateUnavailable);
    if (!state) return;
    (*state)->state = std::string(kStateError);
    (*state)->instance.reset();
    (*state)->exit_code.reset();
}

void wait_game_process(GameWatch watch) {
    std::unique_ptr<GameProcess> process;
    if (watch.child) {
        // Moving the pointer out leaves the slot empty, so one holder alone can wait for or stop
        // the process. The lock ends with this statement and is not held during the long wait.
        if (auto slot = watch.child->lock(kPoisonedLockMessage)) process = std::move(**slot);
    }

    std::optional<std::int32_t> exit_code;
    if (process) {
        if (auto code = process->wait_for_exit()) exit_code = *code;
        process.reset();  // closes what the process still holds
    }
    const auto played = whole_milliseconds(std::chrono::steady_clock::now() - watch.watch_start);
    // Launches must not pile up natives folders: the game has let go of it.
    if (!watch.natives_folder.empty()) {
        // With an error_code a failed removal is ignored, and the end of the game is still
        // recorded below.
        std::error_code ec;
        std::filesystem::remove_all(watch.natives_folder, ec);
    }

    // An empty exit_code does not equal 0. Code 0 therefore gives "exited", while code 1 and a
    // failed wait both give "error", the latter without an exit code or a played time.
    if (auto state = game_state().lock(kGameStateUnavailable)) {
        (*state)->state = std::string(exit_code == 0 ? kStateExited : kStateError);
        (*state)->instance = watch.instance;
        (*state)->exit_code = exit_code;
        (*state)->played_ms = exit_code ? std::optional<std::uint64_t>(played) : std::nullopt;
    }

    // After every game, however it ended: the queue takes work again.
    watch.hold.release();
}

Result<void> start_game_watcher(GameWatch watch) {
    // The watch travels in a shared box, so that a thread that cannot start
    // leaves it here to be discarded (freeing the queue) rather than lost.
    auto box = std::make_shared<std::optional<GameWatch>>(std::move(watch));
    try {
#ifdef NOLT_TEST_HOOKS
        if (g_fail_watcher_start.load()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
#endif
        auto thread = tasks::start_named_thread("nolt-game", [box] { wait_game_process(std::move(**box)); });
        thread.detach();
    } catch (const std::system_error&) {
        // Destroys the watch, and the queue hold in it, before the caller sees the error. A caller
        // that kept its own copy of `child` can still reach the process.
        box->reset();
        return fail(std::string(kCannotWatchGame));
    }
    return {};
}

#ifdef NOLT_TEST_HOOKS
void reset_game_state_for_tests() {
    auto& record = game_state();
    record.set_poisoned_for_tests(false);
    if (auto state = record.lock(kGameStateUnavailable)) **state = GameStatus{};
}

Guarded<GameStatus>& game_state_for_tests() { return game_state(); }

void fail_watcher_start_for_tests(bool fail) { g_fail_watcher_start.store(fail); }
#endif

}  // namespace nolt::game_launch
