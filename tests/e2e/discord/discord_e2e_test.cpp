// The Discord presence end to end: the real core in nolt-harness with its
// own presence thread, the fake Discord peer on a Unix socket in a folder of
// the test, and a game state set through the harness where the test is about
// the presence's retries and switching rather than the game (a launched game
// is in discord_game_e2e_test.cpp).
#include "e2e/harness_driver.hpp"
#include "fakeworld/discord_peer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdlib.h>

namespace nolt::e2e {
namespace {

using fakeworld::FakeDiscordPeer;
using nlohmann::json;
using Record = FakeDiscordPeer::Record;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kAppId = "1180000000000000042";
constexpr auto kResend = 400ms;
// Goes into the settings and also sets the gap the retry test expects, so the two cannot drift
// apart.
constexpr auto kRetry = 500ms;

// The complete status answer. Tests compare whole objects, so a missing or additional field fails
// too.
json status(const std::string& state, bool enabled = true) {
    return {{"configured", true}, {"enabled", enabled}, {"state", state}};
}

// Runs one harness against peers that each test adds as it needs them. The presence settings use
// short intervals, so that retries and re-sends happen within a test's time.
class DiscordEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
        // The short path also matters: a Unix socket address on Linux holds only about 108 bytes.
        char pattern[] = "/tmp/nolt-discord-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const fs::path settings = folder_ / "settings.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the harness reads it.
        std::ofstream(settings) << json{{"discord_application_id", kAppId},
                                        {"discordPipeDir", (folder_ / "run").string()},
                                        {"discordTickMs", 50},
                                        {"discordRetryMs", kRetry.count()},
                                        {"discordResendMs", kResend.count()},
                                        {"dataDir", (folder_ / "data").string()}}
                                       .dump();
        fs::create_directories(folder_ / "run");
        HarnessDriver::Options options;
        options.settings_file = settings;
        harness_ = std::make_unique<HarnessDriver>(options);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there is no
        // harness.
        if (harness_) {
            // The harness ends while the peers still listen, and it must exit with 0 by itself
            // once its input closes.
            EXPECT_EQ(harness_->finish(), 0);
        }
        peers_.clear();
        fs::remove_all(folder_);
    }

    // The peers are held by pointer, so the returned reference survives further calls of peer(),
    // but not peers_.clear().
    FakeDiscordPeer& peer(int number, FakeDiscordPeer::Handshake handshake = FakeDiscordPeer::Handshake::ready) {
        peers_.push_back(std::make_unique<FakeDiscordPeer>(
            FakeDiscordPeer::Options{folder_ / "run", number, kAppId, handshake, FakeDiscordPeer::Answer::accept}));
        return *peers_.back();
    }

    // Sets the game state as the launch does: "running" with its start, or back to idle.
    void set_game(const std::string& state, std::optional<std::uint64_t> started_at = std::nullopt) {
        json args = {{"state", state}};
        if (started_at) args["startedAt"] = *started_at;
        const auto answer = harness_->call("harness:set-game-state", args);
        ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    }

    // Asks every 20 ms for up to 20 s. A state that lasts for less than one interval can be
    // missed, so wait only for states that stay.
    Result<json> poll_state(const std::string& state) {
        return harness_->poll("nolt_discord_status", [&](const json& s) { return s["state"] == state; }, 20s, 20ms);
    }

    fs::path folder_;
    std::unique_ptr<HarnessDriver> harness_;
    std::vector<std::unique_ptr<FakeDiscordPeer>> peers_;
};

TEST_F(DiscordEndToEnd, TheSwitchIsCheckedAndStartsWaiting) {
    EXPECT_EQ(harness_->invoke("nolt_discord_status"), status("off", false));
    // The field missing, a string and a number: 1 must not pass for true.
    for (const json& bad : {json::object(), json{{"enabled", "yes"}}, json{{"enabled", 1}}}) {
        const auto answer = harness_->call("nolt_discord_set_enabled", bad);
        EXPECT_TRUE(answer.contains("err")) << bad.dump();
    }
    // The refused calls must not have moved the switch.
    EXPECT_EQ(harness_->invoke("nolt_discord_status"), status("off", false));
    EXPECT_EQ(harness_->invoke("nolt_discord_set_enabled", {{"enabled", true}}), status("waiting"));
    EXPECT_EQ(harness_->invoke("nolt_discord_set_enabled", {{"enabled", false}}), status("off", false));
}

TEST_F(DiscordEndToEnd, WithDiscordAbsentTheGameIsUnavailableAndAttemptsRepeat) {
    auto& refusing = peer(0, FakeDiscordPeer::Handshake::not_ready);
    ASSERT_TRUE(harness_->invoke("nolt_discord_set_enabled", {{"enabled", true}}));
    set_game("running", 1'767'100'000'000);
    ASSERT_EQ(poll_state("unavailable"), status("unavailable"));
    // Three connections give at least two gaps to measure.
    ASSERT_TRUE(refusing.wait_until([](const Record& r) { return r.connections.size() >= 3; }));
    const auto seen = refusing.record();
    for (std::size_t i = 1; i < seen.connections.size(); ++i) {
        // At least 495 ms between attempts: 500 less 5 for timer inaccuracy. There is no upper
        // bound, since a busy machine may be late.
        EXPECT_GE(seen.connections[i].opened - seen.connections[i - 1].opened, kRetry - 5ms) << i;
    }

    // Discord starts: the next attempt connects.
    peers_.clear();
    // `refusing` is gone after the clear. The new peer has another number, so the harness must
    // find it on a socket it has not connected to before.
    auto& discord = peer(1);
    ASSERT_EQ(poll_state("connected"), status("connected"));
    // Read soon after the connection, before the first re-send is due at 400 ms.
    EXPECT_EQ(FakeDiscordPeer::activity_requests(discord.record()).size(), 1u);
}

TEST_F(DiscordEndToEnd, SwitchingOffWhileConnectedClearsAndSwitchingOnConnectsAgain) {
    auto& discord = peer(3);
    ASSERT_TRUE(harness_->invoke("nolt_discord_set_enabled", {{"enabled", true}}));
    set_game("running", 1'767'100'000'000);
    ASSERT_EQ(poll_state("connected"), status("connected"));
    EXPECT_EQ(harness_->invoke("nolt_discord_set_enabled", {{"enabled", false}}), status("off", false));
    // Waiting for the close first makes the record of this connection final, so the last request
    // in it must be the clear.
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections[0].closed.has_value(); }));
    EXPECT_TRUE(FakeDiscordPeer::is_clear(FakeDiscordPeer::activity_requests(discord.record()).back()));

    // The thread may not have stored "off" yet: then the switch-on still reads the old state.
    const auto again = harness_->invoke("nolt_discord_set_enabled", {{"enabled", true}});
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE((*again)["enabled"].get<bool>());
    EXPECT_TRUE((*again)["state"] == "waiting" || (*again)["state"] == "connected") << again->dump();
    // Three requests over both connections: the activity, its clear, and the activity again on the
    // second connection.
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections.size() == 2 && FakeDiscordPeer::activity_requests(r).size() == 3; }));
    ASSERT_EQ(poll_state("connected"), status("connected"));
}

}  // namespace
}  // namespace nolt::e2e
