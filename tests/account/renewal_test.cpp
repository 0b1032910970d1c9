#include "account/renewal.hpp"

#include "account/vault.hpp"
#include "account/signed_in_fixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

namespace nolt::account {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using RenewalTest = testing::SignedInTest;

constexpr std::string_view kRefused = "Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.";

TEST_F(RenewalTest, RenewOnRequestHoldsANewSessionAndRewritesTheRememberedRecord) {
    auto old = world_session();
    old.remembered = true;
    old.auto_restore = true;
    hold(old);
    const auto answer = renew_held_session();
    ASSERT_TRUE(answer) << answer.error() << " " << json(accounts.refusals()).dump();
    EXPECT_TRUE(answer->signed_in && answer->can_renew && answer->remembered);
    EXPECT_FALSE(answer->busy);
    EXPECT_EQ(answer->vault_state, "saved");

    const auto renewed = held();
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->access, old.access);
    EXPECT_NE(renewed->refresh, old.refresh) << "the answer's new refresh token replaces the old one";
    EXPECT_TRUE(renewed->remembered && renewed->auto_restore);
    EXPECT_EQ(renewed->uuid, old.uuid);
    EXPECT_GT(renewed->expiry, old.expiry);
    const auto record = stored_record();
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["refresh"], *renewed->refresh);
    EXPECT_EQ((*record)["auto"], true);

    const std::vector<std::pair<std::string, std::string>> form = {
        {"client_id", World::kClientId}, {"grant_type", "refresh_token"}, {"refresh_token", *old.refresh}, {"scope", "XboxLive.signin offline_access"}};
    EXPECT_EQ(accounts.last_token_form(), form);
}

TEST_F(RenewalTest, AnAnswerWithoutARefreshTokenKeepsTheOldOneAndAnUnrememberedSessionStaysOutOfTheStore) {
    const auto old = world_session();
    hold(old);
    accounts.omit_refresh_token(true);
    ASSERT_TRUE(renew_held_session());
    EXPECT_EQ(held()->refresh, old.refresh);
    EXPECT_FALSE(held()->remembered || held()->auto_restore);
    EXPECT_FALSE(store.stored());
    EXPECT_EQ(vault_word(), "not-checked");
}

TEST_F(RenewalTest, ARefusedOrFailedRefreshLeavesTheSessionAndTheRecordAsTheyWere) {
    struct Case {
        const char* name;
        int status;  // 0: the refresh token is revoked
        std::string message;
    };
    const Case cases[] = {
        {"revoked", 0, std::string(kRefused)},
        {"400", 400, std::string(kRefused)},
        {"401", 401, std::string(kRefused)},
        {"403", 403, std::string(kRefused)},
        {"500", 500, "Odnowienie Microsoft: HTTP 500. Sprawdź konto, wymagane zgody i konfigurację AppID."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = world_session();
        session.remembered = true;
        hold(session);
        ASSERT_TRUE(vault_store_session(session));
        const auto before = store.stored();
        if (c.status == 0) accounts.revoke_refresh_tokens();
        accounts.answer_refresh_with(c.status);
        const auto answer = renew_held_session();
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.message);
        EXPECT_EQ(held()->access, session.access);
        EXPECT_EQ(store.stored(), before);
        EXPECT_FALSE(account_busy().load());
        accounts.answer_refresh_with(0);
    }
}

TEST_F(RenewalTest, ARenewalThatEndsWithAnotherPlayerIsRefused) {
    const auto old = world_session();
    hold(old);
    accounts.replace_answer(fakeworld::AccountStep::profile, R"({"id":"0123456789abcdef0123456789abcdef","name":"Someone_Else"})");
    EXPECT_EQ(renew_held_session().error(), "Odnowiona sesja należy do innego konta.");
    EXPECT_EQ(held()->access, old.access);
}

TEST_F(RenewalTest, RefusalsBeforeAnyRequest) {
    EXPECT_EQ(renew_held_session().error(), kSignInAgain);

    hold(world_session(1h, false));
    EXPECT_EQ(renew_held_session().error(), "Sesja wygasła. Zaloguj się ponownie.") << "even before it expires";

    const auto session = world_session();
    hold(session);
    {
        auto busy = AccountBusy::take();
        EXPECT_EQ(renew_held_session().error(), kWaitForAccountOperation);
    }
    auto other = session;
    other.access = "another-token";
    EXPECT_EQ(renew_session(other).error(), "Konto uległo zmianie.");

    auto s = settings();
    s.oauth_client_id = "00000000-0000-4000-8000-000000000000";
    replace_settings(s);
    EXPECT_EQ(renew_held_session().error(), kAppIdChanged);
    EXPECT_EQ(token_requests(), 0u);
    EXPECT_EQ(held()->access, session.access);
}

TEST_F(RenewalTest, ACancelDuringTheRenewalDropsTheNewSession) {
    const auto old = world_session();
    hold(old);
    // The cancel arrives while the chain runs: the profile answer is the last step.
    world.route(settings().minecraft_services_host, "GET", "/minecraft/profile", [](const httplib::Request&, httplib::Response& res) {
        account_cancel().store(true);
        res.set_content(json{{"id", World::kProfileId}, {"name", World::kProfileName}}.dump(), "application/json");
    });
    EXPECT_EQ(renew_held_session().error(), "Logowanie anulowane.");
    EXPECT_EQ(held()->access, old.access);
}

TEST_F(RenewalTest, UsableSessionUsesOneWithMoreThanAMinuteLeftAndRenewsAtTheMinute) {
    hold(world_session(61s));
    auto play = usable_session(false);
    ASSERT_TRUE(play) << play.error();
    EXPECT_EQ(play->access, held()->access);
    EXPECT_EQ(play->name, World::kProfileName);
    EXPECT_EQ(play->uuid, World::kProfileId);
    EXPECT_EQ(play->xuid, World::kXuid);
    EXPECT_EQ(play->client, World::kClientId);
    EXPECT_EQ(token_requests(), 0u);

    const auto near_end = world_session(60s);
    hold(near_end);
    EXPECT_EQ(usable_session(false).error(), "Sesja wymaga odnowienia przy uruchomieniu gry.");
    EXPECT_EQ(held()->access, near_end.access);
    play = usable_session(true);
    ASSERT_TRUE(play) << play.error();
    EXPECT_EQ(token_requests(), 1u);
    EXPECT_NE(play->access, near_end.access);
    EXPECT_EQ(play->access, held()->access);

    // Without a refresh token there is nothing to renew with.
    hold(world_session(30s, false));
    EXPECT_EQ(usable_session(true).error(), "Sesja wygasła. Zaloguj się ponownie.");
}

TEST_F(RenewalTest, UsableSessionRefusals) {
    EXPECT_EQ(usable_session(true).error(), "Zaloguj się ponownie na konto Microsoft.");

    hold(world_session());
    {
        auto busy = AccountBusy::take();
        EXPECT_EQ(usable_session(true).error(), kWaitForSignIn);
    }
    accounts.replace_answer(fakeworld::AccountStep::profile, json{{"id", World::kProfileId}, {"name", "Renamed_01"}}.dump());
    EXPECT_EQ(usable_session(true).error(), "Profil konta uległ zmianie. Zaloguj się ponownie.");
    accounts.clear_replacements();

    // Replaced while the profile request ran.
    const auto current = world_session();
    hold(current);
    world.route(settings().minecraft_services_host, "GET", "/minecraft/profile", [&](const httplib::Request&, httplib::Response& res) {
        auto replaced = current;
        replaced.access = "signed-in-again";
        hold(replaced);
        res.set_content(json{{"id", World::kProfileId}, {"name", World::kProfileName}}.dump(), "application/json");
    });
    EXPECT_EQ(usable_session(true).error(), "Profil konta uległ zmianie. Zaloguj się ponownie.");

    account_session().set_poisoned_for_tests(true);
    EXPECT_EQ(usable_session(true).error(), kAccountStateUnavailable);
    EXPECT_EQ(renew_held_session().error(), kAccountUnavailable);
}

TEST(HexId, IsExactly32HexDigitsOfEitherCase) {
    EXPECT_TRUE(is_hex_id32("6f2a9c41d8e34b7a95c0e1f2a3b4c5d6"));
    EXPECT_TRUE(is_hex_id32("6F2A9C41D8E34B7A95C0E1F2A3B4C5D6"));
    EXPECT_FALSE(is_hex_id32("6f2a9c41d8e34b7a95c0e1f2a3b4c5d"));
    EXPECT_FALSE(is_hex_id32("6f2a9c41d8e34b7a95c0e1f2a3b4c5d6a"));
    EXPECT_FALSE(is_hex_id32("6f2a9c41-8e34b7a95c0e1f2a3b4c5d6"));
    EXPECT_FALSE(is_hex_id32("6f2a9c41d8e34b7a95c0e1f2a3b4c5g6"));
    EXPECT_FALSE(is_hex_id32(std::nullopt));
}

}  // namespace
}  // namespace nolt::account
