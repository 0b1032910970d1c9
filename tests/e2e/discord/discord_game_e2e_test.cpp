// The Discord presence of a game the launch really started: the scripted java
// of the fake runtime plays the game, the fake Discord peer sees it while it
// runs and sees it cleared once it has exited.
#include "e2e/launch/launch_scene.hpp"
#include "fakeworld/discord_peer.hpp"

#include <stdlib.h>

namespace nolt::e2e {
namespace {

using fakeworld::FakeDiscordPeer;
using fakeworld::GameBehaviour;
using nlohmann::json;
using Record = FakeDiscordPeer::Record;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kAppId = "1180000000000000042";
constexpr auto kResend = 400ms;

class DiscordGameEndToEnd : public LaunchScene {
protected:
    DiscordGameEndToEnd() {
        char pattern[] = "/tmp/nolt-discord-game-XXXXXX";
        if (mkdtemp(pattern)) pipes_ = pattern;
    }
    ~DiscordGameEndToEnd() override { fs::remove_all(pipes_); }

    json extra_settings() const override {
        return {{"discord_application_id", kAppId},
                {"discordPipeDir", pipes_.string()},
                {"discordTickMs", 50},
                {"discordRetryMs", 500},
                {"discordResendMs", kResend.count()}};
    }

    Result<json> poll_presence(const std::string& state) {
        return harness_->poll("nolt_discord_status", [&](const json& s) { return s["state"] == state; }, 20s, 20ms);
    }

    fs::path pipes_;
};

TEST_F(DiscordGameEndToEnd, ALaunchedGameIsShownWhileItRunsAndClearedWhenItExits) {
    REQUIRE_KEYRING();
    // Socket 2 answers the handshake wrongly; socket 3 is Discord.
    FakeDiscordPeer decoy(
        FakeDiscordPeer::Options{pipes_, 2, kAppId, FakeDiscordPeer::Handshake::not_ready, FakeDiscordPeer::Answer::accept});
    FakeDiscordPeer discord(
        FakeDiscordPeer::Options{pipes_, 3, kAppId, FakeDiscordPeer::Handshake::ready, FakeDiscordPeer::Answer::accept});
    ready_vanilla("alpha");
    ASSERT_EQ(ok("nolt_discord_set_enabled", {{"enabled", true}})["state"], "waiting");
    // No game, no pipe.
    EXPECT_TRUE(discord.record().connections.empty());

    adoptium_.set_game_behaviour({GameBehaviour::Kind::wait, 0});
    const json started = ok("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}});
    ASSERT_EQ(started["state"], "running");
    const auto connected = poll_presence("connected");
    ASSERT_TRUE(connected) << connected.error();
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return FakeDiscordPeer::activity_requests(r).size() >= 3; }));
    auto sent = FakeDiscordPeer::activity_requests(discord.record());
    EXPECT_EQ(sent[0].value["args"]["pid"], harness_->pid());
    EXPECT_EQ(sent[0].value["args"]["activity"]["timestamps"]["start"], started["startedAt"].get<std::uint64_t>() / 1000);
    // Sent again at the re-send pace while the game runs.
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_FALSE(FakeDiscordPeer::is_clear(sent[i])) << i;
        EXPECT_GE(sent[i].at - sent[i - 1].at, kResend - 5ms) << i;
        EXPECT_LT(sent[i].at - sent[i - 1].at, kResend + 400ms) << i;
    }
    EXPECT_EQ(decoy.record().connections.size(), 1u);

    // The game exits: the presence is cleared and the pipe closed.
    adoptium_.release_game();
    EXPECT_EQ(wait_for_game_end()["state"], "exited");
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections.back().closed.has_value(); }));
    const auto waiting = poll_presence("waiting");
    ASSERT_TRUE(waiting) << waiting.error();
    const Record seen = discord.record();
    sent = FakeDiscordPeer::activity_requests(seen);
    EXPECT_TRUE(FakeDiscordPeer::is_clear(sent.back()));
    EXPECT_EQ(seen.connections.size(), 1u);
    EXPECT_TRUE(seen.violations.empty()) << seen.violations.front();
    EXPECT_EQ(ok("nolt_discord_set_enabled", {{"enabled", false}})["state"], "off");
}

}  // namespace
}  // namespace nolt::e2e
