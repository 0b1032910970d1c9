/*
 * Checks that a Guarded record is handed out under a lock, that snapshot returns a copy, and that
 * a holder which fails or calls poison makes later calls return an error.
 */
#include "core/guarded.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace nolt {
namespace {

struct Counter {
    int value = 0;
};

TEST(Guarded, LockGivesTheRecordAndSnapshotCopiesIt) {
    Guarded<Counter> g;
    {
        auto held = g.lock("poisoned");
        ASSERT_TRUE(held.has_value());
        (*held)->value = 7;
    }
    auto copy = g.snapshot("poisoned");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->value, 7);
}

TEST(Guarded, AHolderThatFailsPoisonsTheRecord) {
    Guarded<Counter> g;
    try {
        auto held = g.lock("poisoned");
        (*held)->value = 1;
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(g.poisoned());
    // The error is the text passed to this call, not the "poisoned" given to the lock that failed.
    auto again = g.lock("Nie można odczytać stanu.");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "Nie można odczytać stanu.");
}

TEST(Guarded, ExplicitPoisonIsSticky) {
    Guarded<Counter> g;
    {
        auto held = g.lock("p");
        held->poison();
    }
    EXPECT_FALSE(g.snapshot("p").has_value());
}

TEST(Guarded, CountsFromManyThreadsAreNotLost) {
    Guarded<Counter> g;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // The holder is a temporary that lives until the end of the full expression, so the
            // increment happens while the lock is held; 8 threads times 1000 gives 8000.
            for (int i = 0; i < 1000; ++i) (*g.lock("p"))->value++;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(g.snapshot("p")->value, 8000);
}

TEST(Guarded, ProcessWideRecordIsOneInstance) {
    struct Marker {
        int n = 0;
    };
    EXPECT_EQ(&process_wide<Marker>(), &process_wide<Marker>());
}

}  // namespace
}  // namespace nolt
