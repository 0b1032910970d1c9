// The install's guards, run in this test program (a portable copy: it is not
// named as an installed launcher). Starting the installer from an installed
// copy is covered end to end through the harness.
#include "release_update/install.hpp"

#include "account/account_state.hpp"
#include "download_queue/hold.hpp"
#include "download_queue/queue.hpp"
#include "game_launch/game_state.hpp"
#include "pack_install/pack_progress.hpp"
#include "release_update/channel.hpp"
#include "release_update/channel_world.hpp"
#include "release_update/messages.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::release_update {
namespace {

// A success becomes a text that equals no expected message, so one EXPECT_EQ covers both outcomes
// and error() is called on a failure only.
std::string error_of(const auto& result) { return result ? std::string("(success)") : result.error(); }

// Each test begins with a package already published and staged, so a refusal from install() comes
// from the guard under test and not from a missing package.
class UpdateInstallGuards : public testing::ChannelTest {
protected:
    void SetUp() override {
        manifest_ = publish(channel_.stub_package());
        ASSERT_TRUE(stage_update(staging_root(), manifest_.version, manifest_.sha256));
    }
    // Game, account and pack state outlive the fixture. An ASSERT that returns early skips the
    // resets in the test body, and without these a later test in the same process would still find
    // a subsystem busy.
    void TearDown() override {
        game_launch::reset_game_state_for_tests();
        account::reset_account_state_for_tests();
        if (auto progress = pack_install::pack_progress_state().lock("")) (*progress)->state.clear();
    }
    Result<void> install() { return install_staged_update(manifest_.version, manifest_.sha256); }
    // The queue was left free: a hold can be taken (and is given back).
    static bool queue_free() { return download_queue::QueueHold::take().has_value(); }

    fakeworld::ChannelManifest manifest_;
};

// install() gives one message per call, so each state is undone before the next is set. The final
// call meets no busy subsystem and gets as far as the check for an installed copy, which shows
// that a pack state of "done" does not block.
TEST_F(UpdateInstallGuards, EachBusySubsystemRefusesAndLeavesTheQueueFree) {
    ASSERT_TRUE(game_launch::begin_launch("main"));
    EXPECT_EQ(error_of(install()), "Najpierw zamknij Minecraft.");
    EXPECT_TRUE(queue_free());
    game_launch::reset_game_state_for_tests();

    account::account_busy().store(true);
    EXPECT_EQ(error_of(install()), "Poczekaj na zakończenie pozostałych operacji.");
    EXPECT_TRUE(queue_free());
    account::account_busy().store(false);
    // Poisoned account state has a message of its own, apart from the busy one; the reset below
    // also lifts the poison.
    account::account_session().set_poisoned_for_tests(true);
    EXPECT_EQ(error_of(install()), "Stan konta jest niedostępny.");
    EXPECT_TRUE(queue_free());
    account::reset_account_state_for_tests();

    (*pack_install::pack_progress_state().lock(""))->state = "running";
    EXPECT_EQ(error_of(install()), "Poczekaj na zakończenie pozostałych operacji.");
    EXPECT_TRUE(queue_free());
    (*pack_install::pack_progress_state().lock(""))->state = "done";

    // A portable copy is told to use the installed program.
    EXPECT_EQ(error_of(install()), "Aktualizacja jest dostępna w zainstalowanym NOLT.");
    EXPECT_TRUE(queue_free());
}

// A refused install must not give back a hold it did not take: the queue stays taken until its
// real owner calls release().
TEST_F(UpdateInstallGuards, AHeldQueueRefusesWithoutClearingTheOtherHold) {
    auto other = download_queue::QueueHold::take();
    ASSERT_TRUE(other);
    EXPECT_EQ(error_of(install()), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_FALSE(queue_free());
    other->release();
    EXPECT_TRUE(queue_free());
}

TEST_F(UpdateInstallGuards, RunsAloneAmongUpdateOperations) {
    // The flag stays held until the end of the test, so install() finds another update operation
    // running.
    const auto flag = UpdateInProgress::take();
    ASSERT_TRUE(flag);
    EXPECT_EQ(error_of(install()), kUpdateRunning);
    EXPECT_TRUE(queue_free());
}

TEST(InstalledCopy, NeedsAPlainUninstallerBesideTheExecutable) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("nolt-installed-copy-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(is_installed_copy(folder));
    std::filesystem::create_directory(folder / "uninstall");
    EXPECT_FALSE(is_installed_copy(folder));
    std::filesystem::remove(folder / "uninstall");
    nolt::testing::write_file(folder / "target", "x");
    // The link points to a regular file, so a check that followed links would wrongly accept it.
    std::filesystem::create_symlink(folder / "target", folder / "uninstall");
    EXPECT_FALSE(is_installed_copy(folder));
    std::filesystem::remove(folder / "uninstall");
    // An empty file is enough: what counts is that it is a regular file, not what it holds.
    nolt::testing::write_file(folder / "uninstall", "");
    EXPECT_TRUE(is_installed_copy(folder));
    EXPECT_FALSE(is_installed_copy(folder / "missing"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nolt::release_update
