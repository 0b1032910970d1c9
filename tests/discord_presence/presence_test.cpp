/*
 * Runs a real PresenceRunner against fake Discord peers, each on a numbered pipe in a temporary
 * folder, and checks what the peers record. The runner asks the fake game for its start time in
 * short cycles, connects while a game runs, sends an activity, repeats it, and clears it when the
 * game or the switch goes off. Tests steer it through set_enabled and FakeGame and read results
 * from status() and Record snapshots. Its work happens on another thread, so a test waits for a
 * condition before it reads a record.
 */
#include "discord_presence/discord_ipc.hpp"
#include "discord_presence/ipc_frame.hpp"
#include "discord_presence/presence_runner.hpp"
#include "fakeworld/discord_peer.hpp"
#include "support/wait_until.hpp"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>

namespace nolt::discord_presence {
namespace {

using fakeworld::FakeDiscordPeer;
using Answer = FakeDiscordPeer::Answer;
using Handshake = FakeDiscordPeer::Handshake;
using Record = FakeDiscordPeer::Record;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kAppId = "1180000000000000042";
// A start time 999 ms past a whole second: the activity carries that second.
constexpr std::uint64_t kGameStart = 1'767'000'000'999;

// Quick timings, so the tests watch many cycles; the 2-second exchange limit stays.
constexpr PresenceTimings kQuick{20ms, 600ms, 400ms};

// The game state as the presence reads it.
class FakeGame {
public:
    void start(std::uint64_t at) {
        std::lock_guard lock(mutex_);
        start_ = at;
    }
    void stop() {
        std::lock_guard lock(mutex_);
        start_.reset();
    }
    std::optional<std::uint64_t> running_start() {
        std::lock_guard lock(mutex_);
        return start_;
    }

private:
    // Guards start_, which the test thread writes while the presence thread may be reading it
    // through the runner's callback.
    std::mutex mutex_;
    std::optional<std::uint64_t> start_;
};

// The number of threads of this process named `name`.
int threads_named(const std::string& name) {
    int count = 0;
    // Linux lists one directory per thread here. Its comm file holds the thread name, cut to 15
    // characters; "nolt-discord" has 12 and fits.
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    closedir(tasks);
    return count;
}

class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/nolt-discord-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The runner goes first, because its thread uses the peers' pipes and calls back into
        // game_. The folder is removed last, once nothing uses the pipes in it.
        runner_.reset();
        peers_.clear();
        fs::remove_all(folder_);
    }

    PresenceRunner& runner(PresenceTimings timings = kQuick, std::string app_id = kAppId) {
        // The callback captures the fixture, so the runner must not outlive it. A second call
        // replaces the runner and leaves references from the first one dangling.
        runner_ = std::make_unique<PresenceRunner>(PresenceEnvironment{
            std::move(app_id), folder_, timings, [this] { return game_.running_start(); }});
        return *runner_;
    }

    FakeDiscordPeer& peer(int number = 3, Handshake handshake = Handshake::ready, Answer answer = Answer::accept) {
        // Held by pointer, so a returned reference stays valid when another peer makes the vector
        // grow; clearing peers_ ends it.
        peers_.push_back(std::make_unique<FakeDiscordPeer>(
            FakeDiscordPeer::Options{folder_, number, kAppId, handshake, answer}));
        return *peers_.back();
    }

    // Waits until the status reads `state`.
    bool state_becomes(const std::string& state, std::chrono::milliseconds limit = 10s) {
        // Polls runner_, so runner() must have been called first.
        return nolt::testing::wait_until([&] { return runner_->status().state == state; }, limit);
    }

    // Clearing requests count as well: showing a game and then clearing it gives 2.
    static std::size_t requests(const Record& r) { return FakeDiscordPeer::activity_requests(r).size(); }

    fs::path folder_;
    FakeGame game_;
    std::vector<std::unique_ptr<FakeDiscordPeer>> peers_;
    std::unique_ptr<PresenceRunner> runner_;
};

TEST_F(PresenceTest, StatusBeforeAndAfterTheSwitch) {
    auto& presence = runner();
    EXPECT_EQ(presence.status().state, "off");
    EXPECT_FALSE(presence.status().enabled);
    EXPECT_TRUE(presence.status().configured);
    const auto on = presence.set_enabled(true);
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->enabled);
    EXPECT_EQ(on->state, "waiting");
    const auto off = presence.set_enabled(false);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->state, "off");
    EXPECT_FALSE(off->enabled);
}

TEST_F(PresenceTest, StateNamesFollowTheSwitch) {
    struct Case {
        std::uint8_t state;
        bool enabled;
        const char* name;
    };
    // The switch outranks the number: 2 reads "connected" only while enabled. The 9 has no name of
    // its own and falls back to "waiting".
    const Case cases[] = {{0, true, "waiting"},   {1, true, "waiting"},   {2, true, "connected"},
                          {3, true, "unavailable"}, {2, false, "off"},     {3, false, "off"},
                          {9, true, "waiting"}};
    for (const auto& c : cases) EXPECT_STREQ(discord_state_name(c.state, c.enabled), c.name);
}

TEST_F(PresenceTest, WithoutAGameNoPipeIsOpened) {
    auto& discord = peer();
    auto& presence = runner();
    ASSERT_TRUE(presence.set_enabled(true));
    // Several cycles pass while the state stays "waiting".
    const auto until = std::chrono::steady_clock::now() + 300ms;
    // At 20 ms a cycle, the 300 ms cover about fifteen cycles.
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(presence.status().state, "waiting");
        std::this_thread::yield();
    }
    EXPECT_TRUE(discord.record().connections.empty());
}

TEST_F(PresenceTest, ConnectsPastAbsentAndWrongPipesShowsTheGameAndResendsWithFreshNonces) {
    auto& wrong = peer(2, Handshake::not_ready);
    auto& discord = peer(3);
    game_.start(kGameStart);
    auto& presence = runner();
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return requests(r) >= 3; }));
    EXPECT_EQ(presence.status().state, "connected");

    const Record seen = discord.record();
    EXPECT_TRUE(seen.violations.empty()) << seen.violations.front();
    ASSERT_EQ(seen.connections.size(), 1u);
    const auto sent = FakeDiscordPeer::activity_requests(seen);
    EXPECT_EQ(sent[0].value["args"]["activity"]["timestamps"]["start"], kGameStart / 1000);
    // Integer division drops the 999 ms: 1,767,000,000,999 / 1000 is 1,767,000,000. Rounding to
    // the nearest second would give one more.
    EXPECT_EQ(sent[0].value["args"]["activity"]["timestamps"]["start"], 1'767'000'000u);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        const auto gap = sent[i].at - sent[i - 1].at;
        // The resend time is 400 ms here, so each gap must be at least 400 and under 700 ms; the
        // extra allows for scheduling delays.
        EXPECT_GE(gap, kQuick.resend) << i;
        EXPECT_LT(gap, kQuick.resend + 300ms) << i;
    }
    // Pipe 2 answered its handshake wrongly: closed, and pipe 3 tried next.
    const Record decoy = wrong.record();
    ASSERT_EQ(decoy.connections.size(), 1u);
    // Waits on the live record, because the peer may notice the close late and the copy in decoy
    // need not show it.
    EXPECT_TRUE(wrong.wait_until([](const Record& r) { return r.connections[0].closed.has_value(); }));
    EXPECT_LE(decoy.connections[0].opened, seen.connections[0].opened);
    // The one frame is the handshake; no activity may follow a wrong answer to it.
    EXPECT_EQ(decoy.frames.size(), 1u);
}

TEST_F(PresenceTest, GameExitClearsAndClosesAndTheNextSessionConnectsAtOnce) {
    auto& discord = peer();
    game_.start(kGameStart);
    // A long back-off shows that a new session does not wait for it.
    auto& presence = runner({20ms, 60s, 60s});
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(state_becomes("connected"));
    game_.stop();
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections[0].closed.has_value(); }));
    EXPECT_TRUE(state_becomes("waiting"));
    auto sent = FakeDiscordPeer::activity_requests(discord.record());
    // The activity, then its clearing. With a resend time of 60 s no repeat can slip in between
    // and change the count.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(FakeDiscordPeer::is_clear(sent[1]));

    game_.start(kGameStart + 60'000);
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return requests(r) == 3; }));
    const Record seen = discord.record();
    EXPECT_EQ(seen.connections.size(), 2u);
    sent = FakeDiscordPeer::activity_requests(seen);
    EXPECT_EQ(sent[2].value["args"]["activity"]["timestamps"]["start"], (kGameStart + 60'000) / 1000);
    EXPECT_TRUE(seen.violations.empty()) << seen.violations.front();
}

TEST_F(PresenceTest, ANewStartTimeIsSentAtTheNextCycle) {
    auto& discord = peer();
    game_.start(kGameStart);
    auto& presence = runner({20ms, 60s, 60s});
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return requests(r) == 1; }));
    // Replaces the time without a stop in between. The regular resend is 60 s away, so a second
    // request within 2 s can come only from the changed start, which is 1,767,000,005 in seconds.
    game_.start(kGameStart + 5000);
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return requests(r) == 2; }, 2s));
    const Record seen = discord.record();
    EXPECT_EQ(seen.connections.size(), 1u);
    EXPECT_EQ(FakeDiscordPeer::activity_requests(seen)[1].value["args"]["activity"]["timestamps"]["start"],
              (kGameStart + 5000) / 1000);
}

TEST_F(PresenceTest, SwitchingOffClearsClosesAndSleepsAndSwitchingOnReusesTheThread) {
    auto& discord = peer();
    game_.start(kGameStart);
    auto& presence = runner();
    // Counted before the switch goes on, so the checks below compare a difference and not an
    // absolute number.
    const int before = threads_named("nolt-discord");
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(state_becomes("connected"));
    EXPECT_EQ(threads_named("nolt-discord"), before + 1);

    ASSERT_TRUE(presence.set_enabled(false));
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections[0].closed.has_value(); }));
    const auto sent = FakeDiscordPeer::activity_requests(discord.record());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(FakeDiscordPeer::is_clear(sent[1]));
    EXPECT_EQ(presence.status().state, "off");

    ASSERT_TRUE(presence.set_enabled(true));
    // The three requests are show, clear and show again, the last one on the second connection.
    ASSERT_TRUE(discord.wait_until([](const Record& r) { return r.connections.size() == 2 && requests(r) == 3; }));
    EXPECT_TRUE(state_becomes("connected"));
    EXPECT_EQ(threads_named("nolt-discord"), before + 1);
}

TEST_F(PresenceTest, WithDiscordAbsentAttemptsRepeatFromTheStartOfTheFailedOne) {
    // Pipe 3 answers every handshake wrongly, so each attempt fails at once
    // and shows at the peer; the others are absent.
    auto& decoy = peer(3, Handshake::not_ready);
    game_.start(kGameStart);
    auto& presence = runner();
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(state_becomes("unavailable", 2s));
    ASSERT_TRUE(decoy.wait_until([](const Record& r) { return r.connections.size() >= 3; }));
    const auto seen = decoy.record();
    for (std::size_t i = 1; i < seen.connections.size(); ++i) {
        const auto gap = seen.connections[i].opened - seen.connections[i - 1].opened;
        // The retry time is 600 ms, so attempts must open at least 595 and under 900 ms apart. The
        // 5 ms of slack is there because the times are taken at the peer, not in the runner.
        EXPECT_GE(gap, kQuick.retry - 5ms) << i;
        EXPECT_LT(gap, kQuick.retry + 300ms) << i;
    }
    EXPECT_EQ(presence.status().state, "unavailable");
}

TEST_F(PresenceTest, ABackOffCountsFromTheStartOfAnAttemptThatTimedOut) {
    // No handshake answer: each attempt takes the whole 2-second limit.
    auto& silent = peer(0, Handshake::no_answer);
    game_.start(kGameStart);
    // The back-off is longer than the exchange limit, so the two ways of counting it differ: from
    // the attempt's start the next one opens after 3 s, from its end after 5 s, which the bound of
    // 3.5 s below rules out.
    auto& presence = runner({20ms, 3s, 60s});
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(silent.wait_until([](const Record& r) { return r.connections.size() >= 2; }, 15s));
    const auto seen = silent.record();
    const auto gap = seen.connections[1].opened - seen.connections[0].opened;
    EXPECT_GE(gap, 3s - 5ms);
    EXPECT_LT(gap, 3s + 500ms);
    // Stops the test when no close was recorded, since the optional is dereferenced next.
    ASSERT_TRUE(seen.connections[0].closed);
    EXPECT_GE(*seen.connections[0].closed - seen.connections[0].opened, kExchangeTime - 5ms);
    EXPECT_EQ(presence.status().state, "unavailable");
}

TEST_F(PresenceTest, AnsweredWithAPingThePongCarriesTheSameJson) {
    auto& discord = peer(3, Handshake::ready, Answer::ping_first);
    game_.start(kGameStart);
    auto& presence = runner();
    ASSERT_TRUE(presence.set_enabled(true));
    ASSERT_TRUE(state_becomes("connected"));
    // Read as soon as the state is "connected", with no wait for the pong, so the ping must have
    // been answered by then.
    const auto seen = discord.record();
    EXPECT_GE(seen.pongs_matched, 1);
    EXPECT_TRUE(seen.violations.empty()) << seen.violations.front();
}

TEST_F(PresenceTest, EveryBadAnswerClosesThePipeAndBacksOff) {
    const Answer answers[] = {Answer::close,      Answer::error,         Answer::wrong_cmd,
                              Answer::empty_body, Answer::oversize_body, Answer::non_json,
                              Answer::mismatched, Answer::no_answer};
    for (const Answer answer : answers) {
        SCOPED_TRACE(static_cast<int>(answer));
        // The last round's peer must be gone before a new one takes pipe 3 in the same folder.
        peers_.clear();
        auto& discord = peer(3, Handshake::ready, answer);
        game_.start(kGameStart);
        // A 60 s back-off puts the second attempt far beyond this round, so exactly one connection
        // is expected.
        auto& presence = runner({20ms, 60s, 60s});
        ASSERT_TRUE(presence.set_enabled(true));
        // The emptiness check comes first, as connections[0] does not exist until the runner has
        // connected.
        ASSERT_TRUE(discord.wait_until([](const Record& r) { return !r.connections.empty() && r.connections[0].closed; }));
        EXPECT_TRUE(state_becomes("unavailable"));
        const auto seen = discord.record();
        // One request, no clearing message after a failed send, no new attempt in the back-off.
        EXPECT_EQ(requests(seen), 1u);
        EXPECT_EQ(seen.connections.size(), 1u);
        EXPECT_TRUE(seen.violations.empty()) << seen.violations.front();
        // Ends the runner before its peer, so that it cannot reach the peer of the next round.
        runner_.reset();
    }
}

TEST_F(PresenceTest, APoisonedRecordRefusesTheSwitchReadsOffAndEndsTheThread) {
    auto& presence = runner();
    ASSERT_TRUE(presence.set_enabled(true));
    presence.poison_for_tests();
    EXPECT_TRUE(presence.wait_thread_end_for_tests(5s));
    // The same call succeeded before the poisoning, so the refusal comes from the record and not
    // from the setup.
    EXPECT_EQ(presence.set_enabled(true).error(), kDiscordUnavailable);
    const auto status = presence.status();
    // The switch had been on; a poisoned record reads as off instead of showing its last state.
    EXPECT_FALSE(status.enabled);
    EXPECT_EQ(status.state, "off");
}

TEST_F(PresenceTest, WithoutAnApplicationIdNothingStarts) {
    auto& presence = runner(kQuick, "");
    EXPECT_FALSE(presence.status().configured);
    EXPECT_EQ(presence.set_enabled(true).error(), kDiscordUnavailable);
    // Switching off needs no application id, so it succeeds even here.
    EXPECT_TRUE(presence.set_enabled(false));
}

}  // namespace
}  // namespace nolt::discord_presence
