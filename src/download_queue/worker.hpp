// The queue worker "nolt-download-queue" and the job runner that starts and
// follows one installation area per phase.
#pragma once
#include "core/result.hpp"
#include "download_queue/queue.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace nolt::download_queue {

// Body of the worker thread: runs queued jobs one at a time until none is left.
void run_queue_worker(const std::filesystem::path& game_root, const std::filesystem::path& java_base_dir);

// Starts a detached named thread; the system's error text when it cannot.
Result<void> start_detached_thread(std::string name, std::function<void()> body);

// The runner's rate and ETA rule, fed once per poll.
class RateTracker {
public:
    using Clock = std::chrono::steady_clock;
    struct Figures {
        std::optional<std::uint64_t> rate;
        std::optional<std::uint64_t> eta_seconds;
    };
    Figures update(const std::string& state, std::uint64_t bytes_done, std::uint64_t bytes_total,
                   std::uint64_t downloaded, Clock::time_point now);

private:
    struct Sample {
        std::string state;
        std::uint64_t done = 0;
        std::uint64_t moved = 0;
        Clock::time_point at;
    };
    std::optional<Sample> sample_;
    std::optional<std::uint64_t> rate_;
    std::optional<std::uint64_t> eta_;
};

#ifdef NOLT_TEST_HOOKS
// Makes the next thread starts whose name equals `name` fail (empty: none).
void fail_thread_start_for_tests(std::string name);
// Shortens the 400 ms poll of a running area.
void set_poll_interval_for_tests(std::chrono::milliseconds interval);
#endif

}  // namespace nolt::download_queue
