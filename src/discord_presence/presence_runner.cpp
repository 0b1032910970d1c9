/*
 * Runs one background thread that watches for a running game, connects to the local Discord client
 * and keeps the game's start time shown there. Callers only set a switch under the mutex and wake
 * the thread; the pipe belongs to the thread alone. The thread reports back through an atomic
 * state byte, which status turns into a word. The poisoned flag ends the loop for good; the
 * destructor sets it and waits for the thread's last step.
 */
#include "discord_presence/presence_runner.hpp"

#include "core/task_runtime.hpp"
#include "discord_presence/discord_ipc.hpp"
#include "discord_presence/ipc_frame.hpp"

namespace nolt::discord_presence {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kThreadName = "nolt-discord";

// The thread's own view of the connection.
struct Connection {
    std::optional<platform::LocalPipe> pipe;
    std::optional<std::uint64_t> sent_start;
    Clock::time_point last_sent;
    std::optional<Clock::time_point> last_failure;

    // Clears the activity (the answer does not matter) and closes the pipe.
    void clear_and_close() {
        if (pipe) (void)send_discord_activity(*pipe, std::nullopt);
        pipe.reset();
    }
};

}  // namespace

const char* discord_state_name(std::uint8_t state, bool enabled) {
    // The switch wins over the byte, so a status right after switching off reads "off" even while
    // the thread is still closing the pipe.
    if (!enabled) return "off";
    switch (state) {
    case kStateConnected:
        return "connected";
    case kStateUnavailable:
        return "unavailable";
    // Covers kStateOff too: just after switching on, the thread may not have stored a state yet.
    default:
        return "waiting";
    }
}

PresenceRunner::PresenceRunner(PresenceEnvironment environment) : environment_(std::move(environment)) {}

PresenceRunner::~PresenceRunner() { stop_thread(); }

void PresenceRunner::stop_thread() {
    std::unique_lock lock(mutex_);
    if (!thread_started_) return;
    poisoned_.store(true);
    wake_.notify_all();
    // The thread is detached, so there is no join; the wait releases the mutex, which run needs to
    // set thread_ended_.
    ended_.wait(lock, [&] { return thread_ended_; });
}

DiscordStatus PresenceRunner::status() {
    std::lock_guard lock(mutex_);
    if (poisoned_.load()) return {configured(), false, "off"};
    return {configured(), enabled_, discord_state_name(state_.load(std::memory_order_relaxed), enabled_)};
}

Result<DiscordStatus> PresenceRunner::set_enabled(bool enabled) {
    {
        std::lock_guard lock(mutex_);
        if (poisoned_.load()) return fail(kDiscordUnavailable);
        // Without an application id there is nothing Discord would accept.
        if (enabled && !configured()) return fail(kDiscordUnavailable);
        if (enabled && !thread_started_) {
            try {
                // The new thread blocks on the mutex held here, so it cannot read enabled_ before
                // it is set below. A failed start leaves both flags unchanged, and a later call
                // tries again.
                tasks::start_named_thread(kThreadName, [this] { run(); }).detach();
            } catch (const std::exception&) {
                return fail(kDiscordUnavailable);
            }
            thread_started_ = true;
        }
        enabled_ = enabled;
        wake_.notify_one();
    }
    return status();
}

void PresenceRunner::run() {
    Connection link;
    const PresenceTimings& times = environment_.timings;
    auto store = [&](PresenceState state) { state_.store(state, std::memory_order_relaxed); };
    auto switched_on = [&]() -> std::optional<bool> {
        std::lock_guard lock(mutex_);
        if (poisoned_.load()) return std::nullopt;
        return enabled_;
    };

    for (;;) {
        const auto on = switched_on();
        if (!on) break;
        if (!*on) {
            link.clear_and_close();
            store(kStateOff);
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return poisoned_.load() || enabled_; });
            if (poisoned_.load()) break;
            // Forgets the old failure time, so switching on again connects without the retry wait.
            link = Connection{};
            continue;
        }

        const auto start = environment_.running_game_start();
        bool send = false;
        if (!start) {
            link.clear_and_close();
            store(kStateWaiting);
            link.sent_start.reset();
            link.last_failure.reset();
        } else if (link.pipe) {
            send = link.sent_start != start || Clock::now() - link.last_sent >= times.resend;
        } else if (link.last_failure && Clock::now() - *link.last_failure < times.retry) {
            store(kStateUnavailable);
        } else {
            // Taken before connecting, so the attempt's own time counts: with a 15 s retry, an
            // attempt that fails after 4 s is followed by the next about 11 s later.
            const auto attempt = Clock::now();
            link.pipe = connect_discord(environment_.application_id, environment_.pipe_folder);
            send = link.pipe.has_value();
            if (!send) {
                store(kStateUnavailable);
                link.last_failure = attempt;
            }
        }

        if (send) {
            // The switch or the game may have changed during the connection.
            const bool still_on = switched_on().value_or(false);
            if (still_on && environment_.running_game_start() == start && send_discord_activity(*link.pipe, start)) {
                store(kStateConnected);
                link.sent_start = start;
                link.last_sent = Clock::now();
            } else {
                link.pipe.reset();
                store(kStateUnavailable);
                link.last_failure = Clock::now();
            }
        }

        std::unique_lock lock(mutex_);
        if (poisoned_.load()) break;
        // Checked under the same lock as the wait, so a switch change cannot slip in between. An
        // early wake only runs one more pass.
        if (enabled_) wake_.wait_for(lock, times.tick);
    }

    link.pipe.reset();
    std::lock_guard lock(mutex_);
    thread_ended_ = true;
    // Notified with the lock held, so the destructor cannot return and destroy the condition
    // variable before this call ends.
    ended_.notify_all();
}

#ifdef NOLT_TEST_HOOKS
void PresenceRunner::poison_for_tests() {
    std::lock_guard lock(mutex_);
    poisoned_.store(true);
    wake_.notify_all();
}

bool PresenceRunner::wait_thread_end_for_tests(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [&] { return thread_ended_; });
}
#endif

}  // namespace nolt::discord_presence
