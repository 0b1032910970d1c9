/*
 * Runs launch_game in a temporary folder with account answers supplied by the test, then checks
 * the refusal text, the game state and the queue hold. The fixture stores two instances, and a
 * test changes one answer or some shared state before it launches. Game state, account state and
 * queue hold outlive a single test, so they are cleared before and after. The last test calls
 * check_launch_version alone, with one field changed at a time.
 */
#include "game_launch/launch.hpp"

#include "download_queue/hold.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nolt::game_launch {
namespace {

// A begun launch that ends early, fails or throws must leave the game state
// "error" and the download queue free: it never stays "checking" or held.
class LaunchGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_game_state_for_tests();
        account::reset_account_state_for_tests();
        // A hold left over from elsewhere would make launches fail with the queue's refusal
        // instead of the one under test.
        download_queue::release_download_queue();
        ASSERT_TRUE(instance_store::store_instance(root, {"alpha", "Alpha", "1.21.4", "Vanilla", 4}));
        ASSERT_TRUE(instance_store::store_instance(root, {"forge", "Forge", "1.21.4", "Forge", 4}));
        env.game_root = root;
        env.java_base = temp.path() / "runtime" / "java-21";
        // The default status counts as signed out, which the "alpha" case below relies on.
        env.account_status = [] { return Result<account::AccountStatus>(account::AccountStatus{}); };
        env.play_session = [] { return Result<account::PlaySession>(fail("no session")); };
    }
    void TearDown() override {
        account::reset_account_state_for_tests();
        reset_game_state_for_tests();
        download_queue::release_download_queue();
    }

    // The state of a launch that failed after it began, with the queue free again.
    void expect_failed_and_freed() {
        const auto status = game_status_snapshot();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->state, "error");
        EXPECT_FALSE(status->instance);
        EXPECT_FALSE(status->exit_code);
        // Taking the hold succeeds only if nobody has it. It is given back at once so that the
        // next case of a loop starts with a free queue.
        EXPECT_TRUE(download_queue::hold_download_queue()) << "the launch left the queue held";
        download_queue::release_download_queue();
    }

    testing::TempFolder temp;
    // Must stay below temp: members are initialised in order of declaration, and this one reads
    // temp's path.
    std::filesystem::path root = temp.path() / "minecraft";
    LaunchEnvironment env;
};

TEST_F(LaunchGuardTest, RefusalsOfABegunLaunchEndInErrorWithTheQueueFree) {
    struct Case {
        const char* id;
        bool allow_mods;
        const char* text;
    };
    // An unknown instance, an unsupported loader, and a good instance without an account. No case
    // has an account, so "forge" also shows that the loader is refused before the sign-in, and
    // that allowing mods does not lift that refusal.
    const Case cases[] = {
        {"nobody", false, "Najpierw przygotuj katalog instancji."},
        {"forge", true, "Start obsługuje Vanilla, Fabric i Quilt 1.20.x i 1.21.x."},
        {"alpha", false, "Najpierw zaloguj się na konto Minecraft."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launch_game(env, c.id, c.allow_mods).error(), c.text);
        expect_failed_and_freed();
    }
}

TEST_F(LaunchGuardTest, ABodyThatThrowsStillEndsTheLaunch) {
    // The return type is spelled out because a body that only throws would be deduced as void.
    env.account_status = []() -> Result<account::AccountStatus> { throw std::runtime_error("boom"); };
    EXPECT_THROW((void)launch_game(env, "alpha", false), std::runtime_error);
    expect_failed_and_freed();
}

TEST_F(LaunchGuardTest, APoisonedAccountLockEndsTheLaunch) {
    // Uses the real snapshot in place of the stub, so that the poisoned lock is actually met.
    env.account_status = [] { return account::account_status_snapshot(); };
    account::account_session().set_poisoned_for_tests(true);
    const auto launched = launch_game(env, "alpha", false);
    EXPECT_FALSE(launched);
    expect_failed_and_freed();
}

TEST_F(LaunchGuardTest, AHeldQueueRefusesTheLaunchAndStaysWithItsHolder) {
    ASSERT_TRUE(download_queue::hold_download_queue());
    EXPECT_EQ(launch_game(env, "alpha", false).error(), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_EQ(game_status_snapshot()->state, "error");
    // The second take must fail, because the hold from the start of the test is still in place.
    EXPECT_FALSE(download_queue::hold_download_queue()) << "the failed launch released a hold it never took";
}

TEST_F(LaunchGuardTest, ALaunchWhileOneIsCheckingIsRefusedAndChangesNothing) {
    ASSERT_TRUE(begin_launch("alpha"));
    EXPECT_EQ(launch_game(env, "alpha", false).error(), "Minecraft jest już uruchamiany lub działa.");
    const auto status = game_status_snapshot();
    EXPECT_EQ(status->state, "checking");
    EXPECT_EQ(status->instance, "alpha");
    // The refused launch has not left a hold behind either.
    EXPECT_TRUE(download_queue::hold_download_queue());
}

TEST(LaunchVersion, OnlyAStableReleaseForJava17Or21Launches) {
    // This version passes as it stands, so each refusal below comes from the one changed field.
    const nlohmann::json good = {{"id", "1.21.4"}, {"type", "release"}, {"mainClass", "net.minecraft.client.main.Main"},
                                 {"javaVersion", {{"majorVersion", 21}}}};
    EXPECT_EQ(check_launch_version(good, "1.21.4").value_or(""), "net.minecraft.client.main.Main");
    // The number 21.0 equals 21 but is stored as a floating-point value and is refused. The last
    // entry is a well-formed id that differs from the version asked for.
    const std::pair<const char*, nlohmann::json> changes[] = {
        {"/type", "snapshot"}, {"/mainClass", "net.fabricmc.Main"}, {"/javaVersion/majorVersion", 8},
        {"/javaVersion/majorVersion", -21}, {"/javaVersion/majorVersion", 21.0}, {"/id", "1.21.3"},
    };
    for (const auto& [pointer, value] : changes) {
        // A fresh copy each round keeps the changes from adding up.
        nlohmann::json changed = good;
        changed[nlohmann::json::json_pointer(pointer)] = value;
        EXPECT_EQ(check_launch_version(changed, "1.21.4").error(), "Ta wersja ma nieobsługiwany format uruchamiania Vanilla.")
            << pointer;
    }
}

}  // namespace
}  // namespace nolt::game_launch
