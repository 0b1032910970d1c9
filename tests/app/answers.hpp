// Test support: reply sinks that collect answers from any thread.
#pragma once
#include "app/ipc.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace nolt::app::testing {

struct Answer {
    Result<nlohmann::ordered_json> value;
    std::thread::id thread;
};

// Collects answers keyed by call number; counts every call of every sink.
class Answers {
public:
    ReplySink sink(int call) {
        return [this, call](Result<nlohmann::ordered_json> value) {
            std::lock_guard lock(mutex_);
            answers_[call].push_back(Answer{std::move(value), std::this_thread::get_id()});
            ++total_;
            changed_.notify_all();
        };
    }

    // Waits until `count` answers arrived in all (or ten seconds passed).
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return total_ >= count; });
    }

    std::vector<Answer> of(int call) {
        std::lock_guard lock(mutex_);
        return answers_[call];
    }

    // The one answer of `call` (waits for it).
    Answer single(int call) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !answers_[call].empty(); });
        return answers_[call].empty() ? Answer{fail("no answer"), {}} : answers_[call].front();
    }

    std::size_t total() {
        std::lock_guard lock(mutex_);
        return total_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::vector<Answer>> answers_;
    std::size_t total_ = 0;
};

}  // namespace nolt::app::testing
