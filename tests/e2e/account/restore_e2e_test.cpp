// Remember, restore at start and renew end to end: each "next run" is a new
// nolt-harness process that finds the record in the real keyring.
#include "e2e/account/account_e2e.hpp"

#include <chrono>

namespace nolt::e2e {
namespace {

using RestoreE2E = AccountE2E;

// Expected from two places in the renewal test: a renew call on the held session, and a manual
// restore in the next run. Both present a revoked refresh token, so both must end in this same
// text.
constexpr const char* kRefused = "Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.";

// Whole seconds since the Unix epoch, the unit the hand-made records below use for `until`.
std::uint64_t unix_now() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

json status_of(HarnessDriver& harness) { return harness.invoke("nolt_account_status").value_or(json()); }

// The full status of a signed-in, remembered session. Tests compare the whole object, so a missing
// or extra key fails as well as a wrong value. Only the two fields that differ between the record
// forms and steps are parameters.
json signed_in_status(bool renewable, const char* word) {
    return {{"signedIn", true},      {"name", AccountWorld::kProfileName}, {"busy", false},
            {"canRenew", renewable}, {"remembered", true},                 {"vaultState", word}};
}

// A failed read gives null and a malformed secret gives a discarded value, since parsing runs with
// exceptions off. Neither is an object, so one is_object() check in the caller covers both.
json stored_record(const platform::CredentialRead& read) {
    return read.outcome == platform::CredentialOutcome::ok ? json::parse(read.secret, nullptr, false) : json();
}

// Each pass uses two processes. The first signs in, stores its record and exits; the second gets
// no sign-in command, so a session in its first status can only come from the keyring.
TEST_F(RestoreE2E, ARememberedSessionOfEitherFormIsRestoredByTheNextRunAtStart) {
    REQUIRE_KEYRING();
    for (const bool renewable : {true, false}) {
        SCOPED_TRACE(renewable ? "renewable form" : "session form");
        {
            auto harness = start_harness();
            ASSERT_TRUE(harness->call("nolt_account_sign_in", {{"renew", renewable}}).contains("ok"));
            // A sign-in without renew stores nothing by itself, so the session form needs an
            // explicit remember. Success answers null, which is why the fallback for a failed call
            // is the string "failed" and not an empty json.
            if (!renewable) {
                ASSERT_EQ(harness->invoke("nolt_account_remember").value_or(json("failed")), json(nullptr));
            }
            EXPECT_EQ(harness->finish(), 0);
        }
        // Read after the first process has exited and before the second starts, so this is the
        // baseline for what the restore does to the entry.
        const auto before = stored_record(stored_entry());
        ASSERT_TRUE(before.is_object());
        EXPECT_EQ(before.contains("refresh"), renewable);
        EXPECT_EQ(before["auto"], true);

        auto next = start_harness();
        EXPECT_EQ(status_of(*next), signed_in_status(renewable, "restored"));
        const auto after = stored_record(stored_entry());
        // Restoring the renewable form redeems the stored refresh token and writes the new one
        // back; without that write the entry would keep a token that has already been used. The
        // session form has nothing to redeem, so its record must come through unchanged.
        if (renewable) {
            EXPECT_NE(after["refresh"], before["refresh"]) << "the entry holds the latest refresh token";
        } else {
            EXPECT_EQ(after, before);
        }
        // The restored session works: a renewable one renews.
        if (renewable) {
            // The vault word moves from "restored" to "saved", because a renewal writes the record
            // again.
            EXPECT_EQ(next->invoke("nolt_account_renew").value_or(json()), signed_in_status(true, "saved"));
        }
        // Once the automatic restore has run, a manual one finds the session held.
        EXPECT_EQ(next->call("nolt_account_restore"), json({{"err", "Najpierw wyloguj bieżące konto."}}));
        // Sign-out also removes the entry, so the second pass of the loop starts from an empty
        // keyring.
        EXPECT_EQ(next->invoke("nolt_account_sign_out").value_or(json("failed")), json(nullptr));
    }
    EXPECT_TRUE(accounts.refusals().empty()) << json(accounts.refusals()).dump();
}

// With `auto` false the start may read the record but must not act on it. The "manual-only" word
// tells that case apart from having no record at all.
TEST_F(RestoreE2E, ARecordWithoutAutoWaitsForAManualRestore) {
    REQUIRE_KEYRING();
    // Written by hand in the session form, with an hour left, so that `auto` is what holds the
    // restore back at start.
    const json record = {{"access", accounts.issue_game_token()}, {"auto", false}, {"client", AccountWorld::kClientId},
                         {"name", AccountWorld::kProfileName},    {"until", unix_now() + 3600},
                         {"uuid", AccountWorld::kProfileId},      {"xuid", AccountWorld::kXuid}};
    ASSERT_TRUE(put_stored_entry(record.dump()));
    auto harness = start_harness();
    const json waiting = {{"signedIn", false}, {"name", nullptr},      {"busy", false},
                          {"canRenew", false}, {"remembered", false}, {"vaultState", "manual-only"}};
    EXPECT_EQ(status_of(*harness), waiting);
    // No profile request and an unchanged entry show that the start neither used the stored access
    // token nor rewrote the record.
    EXPECT_EQ(world.count_requests(Settings{}.minecraft_services_host, "/minecraft/profile"), 0u);
    EXPECT_EQ(stored_entry().secret, record.dump());

    EXPECT_EQ(harness->invoke("nolt_account_restore").value_or(json()), signed_in_status(false, "restored"));
}

TEST_F(RestoreE2E, TamperedOversizedForeignAndExpiredRecordsAreRefusedAtStart) {
    REQUIRE_KEYRING();
    struct Case {
        const char* name;
        std::string record;
        const char* word;     // the vault state after the start
        bool kept;            // the entry is still there
        const char* manual;   // the answer of a manual restore afterwards
    };
    // Varies only the client and the end time; the cases that need another change edit the result.
    const auto session = [&](const std::string& client, std::uint64_t until) {
        return json{{"access", accounts.issue_game_token()}, {"auto", true}, {"client", client}, {"name", AccountWorld::kProfileName},
                    {"until", until}, {"uuid", AccountWorld::kProfileId}, {"xuid", ""}};
    };
    const std::string other_client = "00000000-0000-4000-8000-000000000000";
    auto oversized = session(AccountWorld::kClientId, unix_now() + 3600);
    // The digits alone take the record past 2600 bytes while the JSON stays well formed, so its
    // size is what gets it refused.
    oversized["xuid"] = std::string(2600, '1');
    const auto intact = session(AccountWorld::kClientId, unix_now() + 3600).dump();
    const json foreign_renewable = {{"auto", true}, {"client", other_client}, {"kind", "renewable"}, {"refresh", accounts.issue_refresh_token()},
                                    {"uuid", AccountWorld::kProfileId}};
    // "tampered" loses its closing brace and no longer parses. "expired session" still has 30 s to
    // run, so a record is refused before its time is fully up. A foreign client has two outcomes:
    // the session form is deleted, the renewable form is kept and reported as a configuration
    // change.
    const Case cases[] = {
        {"tampered", intact.substr(0, intact.size() - 1), "invalid", true, "Nieprawidłowa zapisana sesja."},
        {"oversized", oversized.dump(), "invalid", true, "Nieprawidłowa zapisana sesja."},
        {"foreign session", session(other_client, unix_now() + 3600).dump(), "not-saved", false, "Brak zapisanej sesji Windows."},
        {"expired session", session(AccountWorld::kClientId, unix_now() + 30).dump(), "not-saved", false, "Brak zapisanej sesji Windows."},
        {"foreign renewable", foreign_renewable.dump(), "restore-failed", true, "Konfiguracja AppID uległa zmianie."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(put_stored_entry(c.record));
        auto harness = start_harness();
        const auto status = status_of(*harness);
        EXPECT_EQ(status["vaultState"], c.word);
        EXPECT_EQ(status["signedIn"], false);
        // Read before the manual restore below, so it shows what the start alone did to the entry.
        const auto left = stored_entry();
        EXPECT_EQ(left.outcome == platform::CredentialOutcome::ok, c.kept);
        if (c.kept) {
            EXPECT_EQ(left.secret, c.record);
        }
        EXPECT_EQ(harness->call("nolt_account_restore"), json({{"err", c.manual}}));
        // Three of the cases leave their entry in place; removing it keeps one case from leaking
        // into the next.
        remove_stored_entry();
    }
    // Counted over all five cases: each record was refused locally, so neither its access token
    // nor the foreign refresh token was sent to these endpoints.
    EXPECT_EQ(world.count_requests(Settings{}.minecraft_services_host, "/minecraft/profile"), 0u);
    EXPECT_EQ(world.count_requests(Settings{}.microsoft_login_host, "/consumers/oauth2/v2.0/token"), 0u);
}

TEST_F(RestoreE2E, RenewalKeepsThePlayerOrIsRefusedWithItsText) {
    REQUIRE_KEYRING();
    auto harness = start_harness();
    ASSERT_TRUE(harness->call("nolt_account_sign_in", {{"renew", true}}).contains("ok"));
    // Taken before both failed renewals, so the comparison further down proves that neither of
    // them rewrote the entry.
    const auto remembered = stored_entry().secret;

    // The chain of the renewal ends with another player.
    accounts.replace_answer(AccountStep::profile, R"({"id":"0123456789abcdef0123456789abcdef","name":"Someone_Else"})");
    EXPECT_EQ(harness->call("nolt_account_renew"), json({{"err", "Odnowiona sesja należy do innego konta."}}));
    // Puts the usual profile back, so the next renewal can fail only because of the revocation.
    accounts.clear_replacements();
    EXPECT_EQ(status_of(*harness), signed_in_status(true, "saved"));

    accounts.revoke_refresh_tokens();
    EXPECT_EQ(harness->call("nolt_account_renew"), json({{"err", kRefused}}));
    EXPECT_EQ(status_of(*harness), signed_in_status(true, "saved")) << "the held session stays as it was";
    EXPECT_EQ(stored_entry().secret, remembered) << "and so does the record";
    EXPECT_EQ(harness->finish(), 0);

    // The next run finds the revoked token in the record.
    auto next = start_harness();
    const auto status = status_of(*next);
    EXPECT_EQ(status["vaultState"], "restore-failed");
    EXPECT_EQ(status["signedIn"], false);
    // The refusal text, and not the one for a missing record, shows that the failed restore at
    // start left the record in the keyring.
    EXPECT_EQ(next->call("nolt_account_restore"), json({{"err", kRefused}}));
}

// Needs no keyring and no sign-in: the answer is about the running game and not about the missing
// session or record, so the game state is checked first.
TEST_F(RestoreE2E, RenewAndRestoreWaitForTheGameToClose) {
    auto harness = start_harness();
    ASSERT_EQ(harness->invoke("harness:set-game-state", {{"state", "running"}}).value_or(json("failed")), json(nullptr));
    EXPECT_EQ(harness->call("nolt_account_renew"), json({{"err", "Najpierw zamknij Minecraft."}}));
    EXPECT_EQ(harness->call("nolt_account_restore"), json({{"err", "Najpierw zamknij Minecraft."}}));
}

}  // namespace
}  // namespace nolt::e2e
