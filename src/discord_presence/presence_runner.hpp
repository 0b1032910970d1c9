// The presence thread and the control record it follows. The program has one
// runner (see presence.hpp); tests make their own with their own game state,
// pipe folder and timings.
#pragma once
#include "core/result.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace nolt::discord_presence {

// The state byte the thread writes and the status reads.
enum PresenceState : std::uint8_t { kStateOff = 0, kStateWaiting = 1, kStateConnected = 2, kStateUnavailable = 3 };

struct PresenceTimings {
    std::chrono::milliseconds tick{1000};     // how often the game state is read
    std::chrono::milliseconds retry{15000};   // from a failed attempt's start to the next attempt
    std::chrono::milliseconds resend{20000};  // between two sends of the same activity
};

struct PresenceEnvironment {
    std::string application_id;
    std::filesystem::path pipe_folder;  // empty: the system's folder
    PresenceTimings timings;
    // The start (milliseconds since the epoch) of the game while it runs;
    // none while it does not, has no start time, or cannot be read.
    std::function<std::optional<std::uint64_t>()> running_game_start;
};

struct DiscordStatus {
    bool configured = false;
    bool enabled = false;
    std::string state;
};

// The `state` text of a state byte under the switch.
const char* discord_state_name(std::uint8_t state, bool enabled);

class PresenceRunner {
public:
    explicit PresenceRunner(PresenceEnvironment environment);
    // Ends the thread, if one was started, and waits for it.
    ~PresenceRunner();
    PresenceRunner(const PresenceRunner&) = delete;
    PresenceRunner& operator=(const PresenceRunner&) = delete;

    DiscordStatus status();
    // Stores the switch, starting the thread "nolt-discord" at the first
    // switch-on, and wakes it.
    Result<DiscordStatus> set_enabled(bool enabled);

#ifdef NOLT_TEST_HOOKS
    // Marks the control record's lock as poisoned and wakes the thread.
    void poison_for_tests();
    // Whether the thread has ended (after a poisoned lock).
    bool wait_thread_end_for_tests(std::chrono::milliseconds limit);
#endif

private:
    void run();
    void stop_thread();
    bool configured() const { return !environment_.application_id.empty(); }

    const PresenceEnvironment environment_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> poisoned_{false};
    bool enabled_ = false;
    bool thread_started_ = false;
    bool thread_ended_ = false;
    std::condition_variable ended_;
    std::atomic<std::uint8_t> state_{kStateOff};
};

}  // namespace nolt::discord_presence
