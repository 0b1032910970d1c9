#include "core/task_runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>

namespace nolt::tasks {
namespace {

constexpr std::size_t kMaxBlockingThreads = 512;
constexpr auto kIdleExit = std::chrono::seconds(10);
constexpr const char* kBlockingName = "nolt-blocking";

thread_local std::string t_thread_name;

void name_this_thread(const std::string& name) {
    t_thread_name = name;
    // Linux keeps at most 15 bytes of a thread name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

class BlockingPool {
public:
    void submit(std::function<void()> body) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(body));
        // Idle workers that were woken may not have taken their body yet: a
        // new one is started while the queue holds more than they can take.
        if (queue_.size() > idle_ && threads_ < kMaxBlockingThreads) {
            ++threads_;
            try {
                std::thread([this] { work(); }).detach();
            } catch (...) {
                --threads_;
                // With no worker at all the body would never run: hand the
                // failure back so the caller can answer it now.
                if (threads_ == 0) {
                    queue_.pop_back();
                    throw;
                }
            }
        } else {
            wake_.notify_one();
        }
    }

    std::size_t size() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    void work() {
        name_this_thread(kBlockingName);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            bool woke = wake_.wait_for(lock, kIdleExit, [this] { return !queue_.empty(); });
            --idle_;
            if (!woke) {
                --threads_;
                return;
            }
            auto body = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            // Bodies catch their own failures; a stray exception must not end the process.
            try {
                body();
            } catch (...) {
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

BlockingPool& pool() {
    static auto* p = new BlockingPool();
    return *p;
}

}  // namespace

void spawn_blocking(std::function<void()> body) { pool().submit(std::move(body)); }

std::thread start_named_thread(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)] {
        name_this_thread(name);
        body();
    });
}

std::string current_thread_name() { return t_thread_name; }

std::size_t blocking_pool_size() { return pool().size(); }

}  // namespace nolt::tasks
