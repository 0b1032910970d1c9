#include "account/restore.hpp"

#include "account/renewal.hpp"
#include "account/signed_in_fixture.hpp"
#include "account/vault.hpp"
#include "app/startup_restore.hpp"

#include <gtest/gtest.h>

// Fault sets name only the faults a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace nolt::account {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::string_view kExpiredOrForeign = "Sesja wygasła lub konfiguracja uległa zmianie. Zaloguj się ponownie.";
constexpr std::string_view kInvalidRecord = "Nieprawidłowa zapisana sesja.";

class RestoreTest : public testing::SignedInTest {
protected:
    static std::uint64_t now() { return *unix_now_seconds(); }

    // A session-form record of a game token the world accepts.
    json session_record(std::uint64_t until, bool auto_restore = true) {
        return {{"access", accounts.issue_game_token()}, {"auto", auto_restore}, {"client", World::kClientId}, {"name", World::kProfileName},
                {"until", until},                        {"uuid", World::kProfileId}, {"xuid", World::kXuid}};
    }
    json renewable_record(bool auto_restore = true) {
        return {{"auto", auto_restore}, {"client", World::kClientId}, {"kind", "renewable"}, {"refresh", accounts.issue_refresh_token()},
                {"uuid", World::kProfileId}};
    }
    void put(const json& record) { put_text(record.dump()); }
    void put_text(std::string text) { store.entries[{"dev.nolt.client.session", "minecraft"}] = std::move(text); }
};

TEST_F(RestoreTest, ASessionRecordIsRestoredInsideItsWindowAndDeletedOutside) {
    struct Case {
        const char* name;
        std::int64_t offset;
        bool restored;
    };
    const Case cases[] = {{"a minute ahead", 60, false}, {"a minute and a second", 61, true}, {"a day", 86400, true}, {"a day and a second", 86401, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_account_state_for_tests();
        const auto stamp = now();
        put(session_record(stamp + c.offset));
        const auto before = std::chrono::steady_clock::now();
        const auto answer = restore_session(false);
        if (c.restored) {
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_TRUE(answer->signed_in && answer->remembered);
            EXPECT_FALSE(answer->can_renew || answer->busy);
            EXPECT_EQ(answer->vault_state, "restored");
            // The expiry is `until` − now seconds ahead (the clock may tick once meanwhile).
            const auto ahead = held()->expiry - before;
            EXPECT_LE(ahead, std::chrono::seconds(c.offset) + 1s);
            EXPECT_GE(ahead, std::chrono::seconds(c.offset) - 1s);
            EXPECT_TRUE(store.stored()) << "the entry stays";
        } else {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error(), kExpiredOrForeign);
            EXPECT_EQ(vault_word(), "not-saved");
            EXPECT_FALSE(store.stored());
            EXPECT_FALSE(held());
        }
    }
}

TEST_F(RestoreTest, AnAutomaticRestoreNeedsTheRecordsAutoAndAManualOneDoesNot) {
    for (const json& flag : {json(false), json("true"), json(1), json()}) {
        SCOPED_TRACE(flag.dump());
        reset_account_state_for_tests();
        auto record = session_record(now() + 3600);
        if (flag.is_null()) {
            record.erase("auto");
        } else {
            record["auto"] = flag;
        }
        put(record);
        const auto answer = restore_session(true);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_FALSE(answer->signed_in);
        EXPECT_EQ(answer->vault_state, "manual-only");
        EXPECT_EQ(store.stored(), record.dump());
    }
    EXPECT_EQ(profile_requests(), 0u);

    const auto manual = restore_session(false);
    ASSERT_TRUE(manual) << manual.error();
    EXPECT_TRUE(manual->signed_in);
    EXPECT_FALSE(held()->auto_restore);
    EXPECT_TRUE(held()->remembered);
}

TEST_F(RestoreTest, TheSessionFormIsReadStrictly) {
    // Only the exact word makes a record renewable; without `until` it has expired.
    put({{"access", "x"}, {"auto", true}, {"client", World::kClientId}, {"kind", "Renewable"}, {"refresh", "r"}, {"uuid", World::kProfileId}});
    EXPECT_EQ(restore_session(true).error(), kExpiredOrForeign);
    EXPECT_FALSE(store.stored());

    auto foreign = session_record(now() + 3600);
    foreign["client"] = "00000000-0000-4000-8000-000000000000";
    put(foreign);
    EXPECT_EQ(restore_session(true).error(), kExpiredOrForeign);
    EXPECT_FALSE(store.stored());

    auto float_until = session_record(now() + 3600);
    float_until["until"] = static_cast<double>(now() + 3600);
    put(float_until);
    EXPECT_EQ(restore_session(true).error(), kExpiredOrForeign);

    auto renamed = session_record(now() + 3600);
    renamed["name"] = "Someone_Else";
    put(renamed);
    EXPECT_EQ(restore_session(true).error(), "Zapisany profil nie jest zgodny z kontem.");
    EXPECT_EQ(vault_word(), "restore-failed");
    EXPECT_TRUE(store.stored());

    auto bad_token = session_record(now() + 3600);
    bad_token["access"] = "with space";
    put(bad_token);
    EXPECT_EQ(restore_session(true).error(), "Usługa nie zwróciła prawidłowego poświadczenia.");
    EXPECT_EQ(vault_word(), "restore-failed");
}

TEST_F(RestoreTest, AStoredXuidIsTakenOnlyWhenItFits) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(24, '7'), std::string(24, '7')}, {std::string(25, '7'), ""}, {"25354281901234a6", ""}, {"", ""}};
    for (const auto& [stored, kept] : cases) {
        SCOPED_TRACE(stored);
        reset_account_state_for_tests();
        auto record = session_record(now() + 3600);
        record["xuid"] = stored;
        put(record);
        ASSERT_TRUE(restore_session(true));
        EXPECT_EQ(held()->xuid, kept);
    }
}

TEST_F(RestoreTest, ARenewableRecordIsRenewedAndStoredWithTheLatestRefreshToken) {
    const auto record = renewable_record();
    put(record);
    const auto answer = restore_session(true);
    ASSERT_TRUE(answer) << answer.error() << " " << json(accounts.refusals()).dump();
    EXPECT_TRUE(answer->signed_in && answer->can_renew && answer->remembered);
    EXPECT_FALSE(answer->busy);
    EXPECT_EQ(answer->vault_state, "restored");
    EXPECT_TRUE(held()->auto_restore);
    const auto stored = stored_record();
    ASSERT_TRUE(stored);
    EXPECT_NE((*stored)["refresh"], record["refresh"]);
    EXPECT_EQ((*stored)["refresh"], *held()->refresh);

    // A store that then fails keeps its word, and the restore still stands.
    reset_account_state_for_tests();
    put(renewable_record());
    store.faults.refuse_write = true;
    const auto unsaved = restore_session(true);
    ASSERT_TRUE(unsaved) << unsaved.error();
    EXPECT_TRUE(unsaved->signed_in);
    EXPECT_FALSE(unsaved->remembered);
    EXPECT_EQ(unsaved->vault_state, "write-failed");
}

TEST_F(RestoreTest, ARenewableRecordOfAnotherClientOrAWrongIdStaysAndFails) {
    auto foreign = renewable_record();
    foreign["client"] = "00000000-0000-4000-8000-000000000000";
    put(foreign);
    EXPECT_EQ(restore_session(true).error(), kAppIdChanged);
    EXPECT_EQ(vault_word(), "restore-failed");
    EXPECT_TRUE(store.stored());

    auto bad_id = renewable_record();
    bad_id["uuid"] = "6f2a9c41d8e34b7a95c0e1f2a3b4c5d";
    put(bad_id);
    EXPECT_EQ(restore_session(true).error(), kInvalidRecord);
    EXPECT_EQ(vault_word(), "restore-failed");

    accounts.revoke_refresh_tokens();
    put(renewable_record());
    accounts.revoke_refresh_tokens();
    EXPECT_EQ(restore_session(true).error(), "Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.");
    EXPECT_TRUE(store.stored());
    EXPECT_EQ(token_requests(), 1u);
}

TEST_F(RestoreTest, WhatTheStoreHoldsDecidesTheWord) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        testing::FakeCredentialStore::Faults faults;
        std::string_view message;
        std::string_view word;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}, "Brak zapisanej sesji Windows.", "not-saved"},
        {"store unusable", "{}", {.refuse_open = true}, kStoreUnavailable, "vault-unavailable"},
        {"read fails", "{}", {.read_fails = true}, "Nie można odczytać magazynu Windows.", "read-failed"},
        {"not JSON", "{\"auto\":true", {}, kInvalidRecord, "invalid"},
        {"over 2,560 bytes", std::string(2561, ' ') + "{}", {}, kInvalidRecord, "invalid"},
        {"not UTF-8", "{\"auto\":true,\"name\":\"\xff\"}", {}, kInvalidRecord, "invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.entries.clear();
        store.faults = c.faults;
        if (c.stored) put_text(*c.stored);
        const auto answer = restore_session(false);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.message);
        EXPECT_EQ(vault_word(), c.word);
        EXPECT_EQ(store.entries.empty(), !c.stored) << "the entry stays";
        EXPECT_FALSE(account_busy().load());
    }
    // Exactly the limit is read (and then judged as a record).
    store.faults = {};
    put_text(std::string(2558, ' ') + "{}");
    EXPECT_TRUE(restore_session(true));
    EXPECT_EQ(vault_word(), "manual-only");
}

TEST_F(RestoreTest, ARestoreNeverReplacesAHeldSession) {
    put(session_record(now() + 3600));
    hold(world_session(1h, false));
    EXPECT_EQ(restore_session(false).error(), "Najpierw wyloguj bieżące konto.");
    hold(world_session(-1s, true));  // expired but renewable
    EXPECT_EQ(restore_session(false).error(), "Najpierw wyloguj bieżące konto.");
    EXPECT_EQ(vault_word(), "not-checked");
    // An expired session without a refresh token is dropped and is no obstacle.
    hold(world_session(-1s, false));
    EXPECT_TRUE(restore_session(false));
    {
        reset_account_state_for_tests();
        auto busy = AccountBusy::take();
        EXPECT_EQ(restore_session(false).error(), kSignInRunning);
    }
    auto s = settings();
    s.oauth_client_id = "";
    replace_settings(s);
    EXPECT_EQ(restore_session(false).error(), "Brak zatwierdzonego AppID.");
    EXPECT_EQ(vault_word(), "restore-failed");
}

TEST_F(RestoreTest, TheStartupTaskRestoresOnceAndAManualRestoreStillRunsAfterIt) {
    put(session_record(now() + 3600, false));
    EXPECT_TRUE(app::startup_session_restore_task());
    EXPECT_EQ(vault_word(), "manual-only");
    put(session_record(now() + 3600, true));
    EXPECT_FALSE(app::startup_session_restore_task());
    EXPECT_FALSE(held()) << "the second start did nothing";
    EXPECT_TRUE(restore_session(false));
    EXPECT_TRUE(held());
}

}  // namespace
}  // namespace nolt::account
