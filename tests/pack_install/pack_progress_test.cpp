/*
 * Runs small install bodies through run_pack_install and reads the shared progress record, cancel
 * flag and lock between steps. A body reports its work through free functions such as
 * count_pack_download, and the wrapper turns the body's result into the final state: done,
 * cancelled or error. Because that state outlives a single test, the fixture resets it on both
 * sides of each one.
 */
#include "pack_install/pack_progress.hpp"

#include <gtest/gtest.h>

namespace nolt::pack_install {
namespace {

class PackProgressTest : public ::testing::Test {
protected:
    PackProgressTest() { reset_pack_progress_for_tests(); }
    ~PackProgressTest() override {
        // The forced marks are lifted before the reset, so a test that stops early or leaves the
        // lock abandoned can't make the next install look refused.
        PackLock::set_abandoned_for_tests(false);
        pack_progress_state().set_poisoned_for_tests(false);
        reset_pack_progress_for_tests();
    }
};

TEST_F(PackProgressTest, BeforeAnyInstallTheRecordIsEmptyAndACancelDoesNothing) {
    // The whole text is compared, so key order counts too: state, done, total, verifiedBytes,
    // message.
    EXPECT_EQ(pack_progress_json(pack_progress_snapshot()).dump(),
              R"({"state":"","done":0,"total":0,"verifiedBytes":0,"message":""})");
    request_pack_cancel();
    EXPECT_FALSE(pack_cancel_requested_for_tests());
    EXPECT_TRUE(check_pack_cancel());
}

TEST_F(PackProgressTest, AnInstallCountsUpAndEndsDone) {
    const auto result = run_pack_install([]() -> Result<int> {
        EXPECT_EQ(pack_progress_snapshot().message, "Weryfikowanie archiwum…");
        set_pack_download_total(3);
        // Two downloads and one override give done = 3, while only the downloads add bytes: 100 +
        // 20 = 120.
        count_pack_download(100);
        count_pack_download(20);
        count_pack_override();
        return 7;
    });
    ASSERT_TRUE(result);
    const auto progress = pack_progress_snapshot();
    EXPECT_EQ(progress.state, "done");
    EXPECT_EQ(progress.message, "Pliki paczki przygotowane.");
    EXPECT_EQ(progress.done, 3u);
    EXPECT_EQ(progress.total, 3u);
    EXPECT_EQ(progress.verified_bytes, 120u);
}

TEST_F(PackProgressTest, ACancelDuringAnInstallEndsItCancelledAndDiesWithIt) {
    const auto result = run_pack_install([]() -> Result<void> {
        request_pack_cancel();
        request_pack_cancel();  // twice is once
        return check_pack_cancel();
    });
    EXPECT_EQ(result.error(), "Instalacja paczki anulowana.");
    const auto progress = pack_progress_snapshot();
    EXPECT_EQ(progress.state, "cancelled");
    EXPECT_EQ(progress.message, "Instalacja paczki anulowana.");
    EXPECT_EQ(progress.total, 0u);
    // Not left set for whatever reads it next.
    EXPECT_FALSE(pack_cancel_requested_for_tests());
    EXPECT_TRUE(check_pack_cancel());
    // A cancel after the end does nothing.
    request_pack_cancel();
    EXPECT_FALSE(pack_cancel_requested_for_tests());
}

TEST_F(PackProgressTest, OtherFailuresEndInErrorWithTheirMessage) {
    const auto result = run_pack_install([]() -> Result<void> {
        // The counts reached before the failure stay in the record, here 1 of 4.
        set_pack_download_total(4);
        count_pack_override();
        return fail(std::string("Dysk pełny."));
    });
    EXPECT_FALSE(result);
    const auto progress = pack_progress_snapshot();
    EXPECT_EQ(progress.state, "error");
    EXPECT_EQ(progress.message, "Dysk pełny.");
    EXPECT_EQ(progress.done, 1u);
    EXPECT_EQ(progress.total, 4u);
}

TEST_F(PackProgressTest, ASecondInstallIsRefusedAndLeavesTheRunningOneAlone) {
    const auto outer = run_pack_install([]() -> Result<void> {
        set_pack_download_total(2);
        // The outer body still holds the lock, so the inner call fails at once and must not reset
        // the total of 2 or the running state.
        const auto inner = run_pack_install([]() -> Result<void> { return {}; });
        EXPECT_EQ(inner.error(), "Trwa już instalacja paczki.");
        const auto progress = pack_progress_snapshot();
        EXPECT_EQ(progress.state, "running");
        EXPECT_EQ(progress.total, 2u);
        return {};
    });
    EXPECT_TRUE(outer);
}

TEST_F(PackProgressTest, AnAbandonedLockCountsAsHeldAndAnAbandonedRecordReadsEmpty) {
    PackLock::set_abandoned_for_tests(true);
    EXPECT_EQ(PackLock::try_take().error(), "Trwa już instalacja paczki.");
    PackLock::set_abandoned_for_tests(false);
    ASSERT_TRUE(run_pack_install([]() -> Result<void> { return {}; }));
    pack_progress_state().set_poisoned_for_tests(true);
    EXPECT_EQ(pack_progress_snapshot().state, "");
    count_pack_override();  // left unchanged, no failure
    pack_progress_state().set_poisoned_for_tests(false);
    EXPECT_EQ(pack_progress_snapshot().state, "done");
    // Still 0, which shows that the override counted while the record was poisoned was dropped,
    // not stored for later.
    EXPECT_EQ(pack_progress_snapshot().done, 0u);
}

TEST_F(PackProgressTest, AHolderThatThrowsAbandonsTheLock) {
    try {
        // Declared inside the try block so that unwinding destroys it while the exception is in
        // flight; that marks the lock abandoned instead of freeing it.
        auto lock = PackLock::try_take();
        ASSERT_TRUE(lock);
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(PackLock::try_take().error(), "Trwa już instalacja paczki.");
}

}  // namespace
}  // namespace nolt::pack_install
