/*
 * Checks the exclusive hold on the process-wide download queue: who gets it, what blocks it, and
 * how it is given back. hold_download_queue and release_download_queue set and clear the hold by
 * hand, while QueueHold ties it to an owning object. A hold is refused while another one is set, a
 * job is active or the worker runs, and a held queue in turn refuses new jobs. The tests share one
 * queue, so the fixture resets it around each of them.
 */
#include "download_queue/hold.hpp"

#include "download_queue/queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace nolt::download_queue {
namespace {

// Every case starts and ends with an empty, free, unpoisoned queue.
class QueueHoldTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        // The poison mark goes first, because the lock cannot be taken while it is set.
        process_wide<DownloadQueue>().set_poisoned_for_tests(false);
        auto queue = lock_download_queue();
        ASSERT_TRUE(queue);
        **queue = DownloadQueue{};
    }

    // Appends jobs with ids counting from 1, so {done, error} gives ids 1 and 2. Existing jobs
    // stay, so a loop has to reset between rounds.
    static void set_jobs(std::initializer_list<QueueState> states) {
        auto queue = lock_download_queue();
        ASSERT_TRUE(queue);
        std::uint32_t id = 0;
        for (auto state : states) {
            QueueJob job;
            job.id = ++id;
            job.state = state;
            (*queue)->jobs.push_back(job);
        }
    }

    // Also returns false when the lock fails, so clear the poison mark before relying on a false
    // result.
    static bool held() {
        auto queue = lock_download_queue();
        return queue && (*queue)->hold;
    }
};

TEST_F(QueueHoldTest, OneHolderAtATime) {
    // This hold is bound to no object or scope: it stays set until release_download_queue is
    // called.
    ASSERT_TRUE(hold_download_queue());
    auto second = hold_download_queue();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Poczekaj na zakończenie kolejki pobierania.");
    // The size counts bytes: 43 characters, of which "ń" takes two in UTF-8, make 44.
    EXPECT_EQ(second.error().size(), 44u);
    release_download_queue();
    EXPECT_TRUE(hold_download_queue());
}

TEST_F(QueueHoldTest, FinishedJobsDoNotBlockAndStay) {
    set_jobs({QueueState::done, QueueState::cancelled, QueueState::error});
    ASSERT_TRUE(hold_download_queue());
    auto queue = lock_download_queue();
    // Taking the hold must not clear finished jobs out of the list.
    EXPECT_EQ((*queue)->jobs.size(), 3u);
}

TEST_F(QueueHoldTest, AnActiveJobBlocks) {
    for (auto state : {QueueState::queued, QueueState::running, QueueState::cancelling}) {
        reset();
        // The finished job comes first, so a check that looked only at the first job would miss
        // the active one.
        set_jobs({QueueState::done, state});
        auto hold = hold_download_queue();
        ASSERT_FALSE(hold) << static_cast<int>(state);
        EXPECT_EQ(hold.error(), kQueueBusy);
        // A refused attempt must not leave the hold set.
        EXPECT_FALSE(held());
    }
}

// The worker flag blocks by itself, even when no job is active any more.
TEST_F(QueueHoldTest, ARunningWorkerBlocksUntilItHasEnded) {
    set_jobs({QueueState::done});
    (*lock_download_queue())->worker_running = true;
    EXPECT_FALSE(hold_download_queue());
    (*lock_download_queue())->worker_running = false;
    EXPECT_TRUE(hold_download_queue());
}

TEST_F(QueueHoldTest, PoisonedLock) {
    process_wide<DownloadQueue>().set_poisoned_for_tests(true);
    auto hold = hold_download_queue();
    ASSERT_FALSE(hold);
    EXPECT_EQ(hold.error(), "Nie można odczytać kolejki.");

    // A hold taken before the lock went bad stays set: release does nothing.
    process_wide<DownloadQueue>().set_poisoned_for_tests(false);
    ASSERT_TRUE(hold_download_queue());
    process_wide<DownloadQueue>().set_poisoned_for_tests(true);
    release_download_queue();
    // Needed before held(), which would otherwise report false because of the failed lock.
    process_wide<DownloadQueue>().set_poisoned_for_tests(false);
    EXPECT_TRUE(held());
}

TEST_F(QueueHoldTest, WhileHeldTheQueueTakesNoNewWork) {
    ASSERT_TRUE(hold_download_queue());
    const auto root = std::filesystem::temp_directory_path() / "nolt-hold-test";
    auto submitted = submit_queue_job(root / "minecraft", root / "runtime" / "java-21", "vanilla", "1.21.4");
    ASSERT_FALSE(submitted);
    EXPECT_EQ(submitted.error(), "Poczekaj na zakończenie kontroli instancji.");
    // The refused job must not have been added to the list either.
    EXPECT_TRUE(queue_jobs_snapshot()->empty());
}

TEST_F(QueueHoldTest, OwnerReleasesOnEveryPath) {
    {
        auto hold = QueueHold::take();
        ASSERT_TRUE(hold);
        EXPECT_TRUE(held());
    }
    EXPECT_FALSE(held()) << "scope end";

    try {
        auto hold = QueueHold::take();
        ASSERT_TRUE(hold);
        // Stack unwinding destroys `hold` before the handler runs, and that must free the queue.
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(held()) << "failure";

    auto first = QueueHold::take();
    ASSERT_TRUE(first);
    QueueHold moved(std::move(*first));
    first->release();  // the moved-from owner holds nothing any more
    EXPECT_TRUE(held());
    moved.release();
    EXPECT_FALSE(held()) << "early release";
    // Releasing twice is allowed and changes nothing.
    moved.release();
    EXPECT_FALSE(held());

    auto taken = QueueHold::take();
    ASSERT_TRUE(taken);
    auto refused = QueueHold::take();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kQueueBusy);
    EXPECT_TRUE(held()) << "a refused take must not release the holder's hold";
}

TEST_F(QueueHoldTest, RacingTakersNeverBothWin) {
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> winners{0};
        // The threads spin on this flag until all four have been created, so that they compete for
        // the hold at nearly the same moment.
        std::atomic<bool> go{false};
        std::vector<std::thread> takers;
        for (int t = 0; t < 4; ++t) {
            takers.emplace_back([&] {
                while (!go.load()) {
                }
                if (hold_download_queue()) ++winners;
            });
        }
        go = true;
        for (auto& t : takers) t.join();
        // Exactly one, so a round in which nobody wins fails as well. The hold outlives the thread
        // that took it and is released here for the next round.
        ASSERT_EQ(winners.load(), 1) << "round " << round;
        release_download_queue();
    }
}

}  // namespace
}  // namespace nolt::download_queue
