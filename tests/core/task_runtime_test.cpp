#include "core/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nolt::tasks {
namespace {

TEST(TaskRuntime, LongBodiesDoNotStarveShortOnes) {
    // Shared with the bodies, which may still be waking after the test returns.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
        std::atomic<int> short_done{0};
    };
    auto gate = std::make_shared<Gate>();
    // More blocked bodies than cores: the pool must grow instead of queueing the short ones.
    for (int i = 0; i < 32; ++i) {
        spawn_blocking([gate] {
            std::unique_lock lock(gate->m);
            gate->cv.wait(lock, [&] { return gate->release; });
        });
    }
    for (int i = 0; i < 4; ++i) spawn_blocking([gate] { ++gate->short_done; });
    for (int i = 0; i < 200 && gate->short_done < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gate->short_done.load(), 4);
    EXPECT_GE(blocking_pool_size(), 33u);
    {
        std::lock_guard lock(gate->m);
        gate->release = true;
    }
    gate->cv.notify_all();
}

TEST(TaskRuntime, AFailingBodyDoesNotTakeThePoolDown) {
    std::atomic<bool> after{false};
    spawn_blocking([] { throw std::runtime_error("boom"); });
    spawn_blocking([&] { after = true; });
    for (int i = 0; i < 200 && !after; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(after.load());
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
