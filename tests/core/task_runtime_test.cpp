#include "core/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nolt::tasks {
namespace {

using namespace std::chrono_literals;

// Shared with the bodies, which may still be waking after the test returns.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int done = 0;

    void block() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    }
    void finish_one() {
        {
            std::lock_guard lock(m);
            ++done;
        }
        cv.notify_all();
    }
    // True once `count` bodies have finished; the time-out only bounds a failure.
    bool wait_done(int count) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 60s, [&] { return done >= count; });
    }
    void open() {
        {
            std::lock_guard lock(m);
            release = true;
        }
        cv.notify_all();
    }
};

TEST(TaskRuntime, LongBodiesDoNotStarveShortOnes) {
    auto gate = std::make_shared<Gate>();
    // More blocked bodies than cores: the pool must grow instead of queueing the short ones.
    for (int i = 0; i < 32; ++i) spawn_blocking([gate] { gate->block(); });
    for (int i = 0; i < 4; ++i) spawn_blocking([gate] { gate->finish_one(); });
    EXPECT_TRUE(gate->wait_done(4));
    EXPECT_GE(blocking_pool_size(), 33u);
    gate->open();
}

TEST(TaskRuntime, ABurstAfterAnIdleWorkerStillGrowsThePool) {
    auto gate = std::make_shared<Gate>();
    // One worker that has run its body and waits for the next.
    spawn_blocking([gate] { gate->finish_one(); });
    ASSERT_TRUE(gate->wait_done(1));
    // Both blocked bodies are handed out at once: the idle worker takes one,
    // and the short body must not wait behind the other.
    spawn_blocking([gate] { gate->block(); });
    spawn_blocking([gate] { gate->block(); });
    spawn_blocking([gate] { gate->finish_one(); });
    EXPECT_TRUE(gate->wait_done(2));
    gate->open();
}

TEST(TaskRuntime, AFailingBodyDoesNotTakeThePoolDown) {
    auto gate = std::make_shared<Gate>();
    spawn_blocking([] { throw std::runtime_error("boom"); });
    spawn_blocking([gate] { gate->finish_one(); });
    EXPECT_TRUE(gate->wait_done(1));
}

TEST(TaskRuntime, NamedThreadKeepsItsWholeName) {
    std::string seen;
    char os_name[32] = {};
    auto t = start_named_thread("nolt-download-queue", [&] {
        seen = current_thread_name();
        pthread_getname_np(pthread_self(), os_name, sizeof os_name);
    });
    t.join();
    EXPECT_EQ(seen, "nolt-download-queue");
    EXPECT_STREQ(os_name, "nolt-download-q");
}

}  // namespace
}  // namespace nolt::tasks
