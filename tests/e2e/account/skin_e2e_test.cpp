// Skins and the security self-test end to end through nolt-harness: the fake
// game services and texture host play the skin side, the real keyring the
// self-test's store.
#include "core/base64.hpp"
#include "e2e/account/account_e2e.hpp"
#include "fakeworld/skin_world.hpp"
#include "support/test_png.hpp"

#include <libsecret/secret.h>

namespace nolt::e2e {
namespace {

using nolt::testing::make_skin_png;

// The skin services attach to the world and accounts of the base fixture, which are built before
// this member and destroyed after it.
class SkinE2E : public AccountE2E {
protected:
    fakeworld::SkinWorld skins{world, accounts};

    // Uses EXPECT because a fatal ASSERT needs a function returning void. The harness is therefore
    // returned even after a failed sign-in, and the caller's own checks go on from there.
    std::unique_ptr<HarnessDriver> signed_in_harness(bool renew = false) {
        auto harness = start_harness();
        const auto answer = harness->call("nolt_account_sign_in", {{"renew", renew}});
        EXPECT_TRUE(answer.contains("ok")) << answer.dump();
        return harness;
    }
    // Code exchanges and renewals go to the same path, so a rise of one after the sign-in means
    // one renewal.
    std::size_t token_requests() const { return world.count_requests(Settings{}.microsoft_login_host, "/consumers/oauth2/v2.0/token"); }
};

// The image travels as base64 inside the JSON arguments. `confirmed` defaults to true, so only the
// test of the missing confirmation spells it out.
json skin_args(const std::string& png, bool slim, bool confirmed = true) {
    return {{"png", base64_encode(png)}, {"slim", slim}, {"confirmed", confirmed}};
}

TEST_F(SkinE2E, TheAccountSkinIsFetchedReplacedAndFetchedBack) {
    REQUIRE_KEYRING();
    auto harness = signed_in_harness();
    const auto current = make_skin_png(64);
    skins.show_skin(current, true);
    EXPECT_EQ(harness->call("nolt_account_skin"), json({{"ok", {{"png", base64_encode(current)}, {"slim", true}}}}));

    const auto classic = make_skin_png(32);
    EXPECT_EQ(harness->call("nolt_account_set_skin", skin_args(classic, false)), json({{"ok", nullptr}}));
    // Stops here if the upload did not arrive, because the next line indexes the list.
    ASSERT_EQ(skins.uploads().size(), 1u) << json(skins.refusals()).dump();
    EXPECT_EQ(skins.uploads()[0].variant, "classic");
    // Fetching again gives the new image and model, so the earlier answer was not kept from before
    // the change.
    EXPECT_EQ(harness->call("nolt_account_skin"), json({{"ok", {{"png", base64_encode(classic)}, {"slim", false}}}}));

    // A slim skin must be 64 high; nothing reaches the services.
    EXPECT_EQ(harness->call("nolt_account_set_skin", skin_args(classic, true)), json({{"err", "Wymagany skin PNG 64×64 lub 64×32."}}));
    EXPECT_EQ(harness->call("nolt_account_set_skin", skin_args(current, true, false)), json({{"err", "Wymagane potwierdzenie zmiany skina."}}));
    // Still one upload: neither the wrong size nor the missing confirmation let a request through.
    EXPECT_EQ(skins.uploads().size(), 1u);
    EXPECT_TRUE(skins.refusals().empty()) << json(skins.refusals()).dump();

    const auto status = harness->invoke("nolt_account_status").value_or(json());
    EXPECT_EQ(status["busy"], false);
    EXPECT_EQ(status["signedIn"], true);

    // The signed-in session is still held, so the refusals below come from the running game alone.
    ASSERT_EQ(harness->invoke("harness:set-game-state", {{"state", "running"}}).value_or(json("failed")), json(nullptr));
    EXPECT_EQ(harness->call("nolt_account_skin"), json({{"err", "Najpierw zamknij Minecraft."}}));
    EXPECT_EQ(harness->call("nolt_account_set_skin", skin_args(current, true)), json({{"err", "Najpierw zamknij Minecraft."}}));
}

TEST_F(SkinE2E, ASessionNearItsEndIsRefusedForAFetchAndRenewedForAnUpload) {
    REQUIRE_KEYRING();
    // The shortest life the game services give: 61 s before the renewal margin.
    accounts.replace_answer(AccountStep::game_login, R"({"access_token":"fake-mc-short-lived","expires_in":121})");
    auto harness = signed_in_harness(true);
    // The short life applies to the sign-in only; the renewal further down must get the usual
    // answer, or its session would run out just as fast.
    accounts.clear_replacements();
    skins.show_skin(make_skin_png(64), false);
    ASSERT_TRUE(harness->call("nolt_account_skin").contains("ok"));

    // Within a second or two the session enters the last minute.
    const json needs_renewal = {{"err", "Sesja wymaga odnowienia przy uruchomieniu gry."}};
    // Polls instead of sleeping for a fixed time. With 121 s of life and a fetch refused in the
    // last 60 s before the margin, about one second is left for the fetch above to succeed.
    ASSERT_TRUE(nolt::testing::wait_until([&] { return harness->call("nolt_account_skin") == needs_renewal; }, std::chrono::seconds(30)));
    EXPECT_EQ(token_requests(), 1u) << "only the sign-in's code exchange so far";

    EXPECT_EQ(harness->call("nolt_account_set_skin", skin_args(make_skin_png(64), true)), json({{"ok", nullptr}}));
    EXPECT_EQ(token_requests(), 2u) << "the upload renewed first";
    // The form keeps the order in which its fields were sent, so this also fixes the grant type as
    // the second field.
    EXPECT_EQ(accounts.last_token_form().at(1), (std::pair<std::string, std::string>{"grant_type", "refresh_token"}));
    EXPECT_TRUE(harness->call("nolt_account_skin").contains("ok")) << "the renewed session has its full life";
    EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json())["vaultState"], "saved") << "the renewed record was stored";
}

// Every synthetic entry of the self-test left in the keyring, under any user name.
bool self_test_entry_left() {
    // The schema name takes part in the lookup, as no flag turns that off, so it has to match the
    // name the store writes. The probe in the test below would reveal a mismatch.
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "dev.nolt.client.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    // A lookup by the service alone matches an item of any user name.
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(&schema, nullptr, &error, "service", "dev.nolt.client.security-test", nullptr);
    // An error counts as an entry left, so a lookup that failed cannot pass for a clean keyring.
    const bool any = secret != nullptr || error != nullptr;
    if (secret) secret_password_free(secret);
    if (error) g_error_free(error);
    return any;
}

TEST_F(SkinE2E, TheSecuritySelfTestPassesOnTheRealKeyringEvenWhileAGameRuns) {
    REQUIRE_KEYRING();
    auto harness = start_harness();
    const json passed = {{"pkceOk", true},
                         {"pkceMessage", "Generator systemowy, PKCE S256 i porównanie state: test poprawny."},
                         {"vaultOk", true},
                         {"vaultMessage", "Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne."}};
    EXPECT_EQ(harness->call("nolt_security_test"), json({{"ok", passed}}));
    EXPECT_FALSE(self_test_entry_left());
    {
        // The check does see an entry of the self-test's service.
        auto probe = platform::system_credential_store().open("dev.nolt.client.security-test", "probe");
        // Without this control, a lookup that matched nothing at all would make the check above
        // pass every time.
        ASSERT_TRUE(probe && probe->write("probe"));
        EXPECT_TRUE(self_test_entry_left());
        // Removed again so that the probe stays out of the keyring and of the self-test run that
        // follows.
        probe->remove();
    }
    ASSERT_EQ(harness->invoke("harness:set-game-state", {{"state", "running"}}).value_or(json("failed")), json(nullptr));
    EXPECT_EQ(harness->call("nolt_security_test"), json({{"ok", passed}}));
    // The self-test writes and deletes an entry in the same keyring, yet the account must not
    // report that as a change of its own record.
    EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json())["vaultState"], "not-saved") << "the account's word is left alone";
}

}  // namespace
}  // namespace nolt::e2e
