/*
 * Pins down how a signed-in session is saved to, confirmed in and removed from the credential
 * store, and what account status says meanwhile. The cases work on process-wide state: the held
 * session, the vault word, the busy flag and the game state, which the fixture resets on both
 * sides of a test while a fake store stands in for the real one. The first cases call the vault
 * functions directly; later ones go through remember, forget and sign-out, which combine them with
 * the held session. Failures are told by two values, the error returned to the caller and the word
 * kept for status.
 */
#include "account/vault.hpp"

#include "account/account_state.hpp"
#include "account/fake_credential_store.hpp"
#include "game_launch/game_state.hpp"

#include <gtest/gtest.h>

// Fault sets name only the faults a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace nolt::account {
namespace {

using namespace std::chrono_literals;
using testing::FakeCredentialStore;

// Whether a refresh token is present decides the record form: without one the access token and its
// end are saved, with one the renewable form is. The lifetime counts from this call, so a little
// less is left when the code under test reads it.
AccountSession a_session(std::chrono::steady_clock::duration left = 3600s, std::optional<std::string> refresh = std::nullopt) {
    AccountSession s;
    s.access = "game-access-token";
    s.name = "Nolt_Player";
    s.uuid = "6f2a9c41d8e34b7a95c0e1f2a3b4c5d6";
    s.xuid = "2535428190123456";
    s.client = "8d3c6b2a-51f0-4e7c-9a1d-3b5e6f708192";
    s.refresh = std::move(refresh);
    s.expiry = std::chrono::steady_clock::now() + left;
    return s;
}

class AccountTest : public ::testing::Test {
protected:
    FakeCredentialStore store;

    void SetUp() override {
        reset_account_state_for_tests();
        game_launch::reset_game_state_for_tests();
        platform::use_credential_store_for_tests(&store);
    }
    void TearDown() override {
        // The store is a member of the fixture and is detached while it still exists.
        platform::use_credential_store_for_tests(nullptr);
        reset_account_state_for_tests();
        game_launch::reset_game_state_for_tests();
    }

    // The first star opens the lock result and the second reaches the guarded value. The lock is a
    // temporary and is let go at the end of the statement. The result is not checked, so these
    // helpers are for locks that are not poisoned.
    static void hold(AccountSession session) { **account_session().lock("") = std::move(session); }
    static std::string vault_word() { return **vault_state().lock(""); }
    static std::optional<AccountSession> held() { return **account_session().lock(""); }
    static AccountStatus status() {
        auto s = account_status_snapshot();
        EXPECT_TRUE(s) << s.error();
        // An error is recorded as a test failure and a default status returned, so the calling
        // test can go on without reading a missing value.
        return s.value_or(AccountStatus{});
    }
};

TEST_F(AccountTest, RecordFormsAreCompactWithByteSortedKeys) {
    // Expiry is kept on the steady clock but saved as wall time, so both current times are passed
    // in. The saved end is the wall time plus what is left: 1,700,000,000 + 3,600.7 s gives
    // 1,700,003,600 once the fraction is dropped.
    const auto wall = std::chrono::system_clock::time_point{} + 1'700'000'000s;
    const auto steady = std::chrono::steady_clock::now();
    auto session = a_session();
    session.expiry = steady + 3600700ms;  // fractions of a second are dropped
    session.auto_restore = true;
    EXPECT_EQ(vault_record_text(session, wall, steady).value_or(""),
              R"({"access":"game-access-token","auto":true,"client":"8d3c6b2a-51f0-4e7c-9a1d-3b5e6f708192","name":"Nolt_Player",)"
              R"("until":1700003600,"uuid":"6f2a9c41d8e34b7a95c0e1f2a3b4c5d6","xuid":"2535428190123456"})");

    session.expiry = steady - 5s;  // already expired: the current time
    // Plain arithmetic would give 1,699,999,995 here; the record is held at the present instead of
    // pointing into the past.
    EXPECT_NE(vault_record_text(session, wall, steady).value_or("").find(R"("until":1700000000,)"), std::string::npos);

    session.refresh = "refresh-token";
    // The access token, name, xuid and end time are left out of this form, and the kind member
    // tells the two apart.
    EXPECT_EQ(vault_record_text(session, wall, steady).value_or(""),
              R"({"auto":true,"client":"8d3c6b2a-51f0-4e7c-9a1d-3b5e6f708192","kind":"renewable","refresh":"refresh-token",)"
              R"("uuid":"6f2a9c41d8e34b7a95c0e1f2a3b4c5d6"})");
}

TEST_F(AccountTest, ASessionRecordNeedsAClockAfter1970) {
    // One second before the epoch would make the saved time negative, so the form with an end time
    // is refused.
    const auto before_1970 = std::chrono::system_clock::time_point{} - 1s;
    EXPECT_EQ(vault_record_text(a_session(), before_1970, std::chrono::steady_clock::now()).error(), kBadSystemClock);
    // The renewable form holds no time and needs none.
    EXPECT_TRUE(vault_record_text(a_session(3600s, "r"), before_1970, std::chrono::steady_clock::now()));
}

TEST_F(AccountTest, StoreWritesReadsBackAndSaysSaved) {
    ASSERT_TRUE(vault_store_session(a_session(3600s, "refresh")));
    EXPECT_EQ(vault_word(), "saved");
    ASSERT_TRUE(store.stored());
    // Reads the entry straight from the fake, so the word above is not taken on trust.
    EXPECT_NE(store.stored()->find(R"("kind":"renewable")"), std::string::npos);
}

TEST_F(AccountTest, RecordOfExactlyTheLimitIsStoredAndOneByteMoreIsNot) {
    // The empty refresh token still selects the renewable form, so base is the record size without
    // the token. Each letter r needs no escaping and adds exactly one byte, so limit minus base
    // letters fill the record to the limit.
    auto session = a_session(3600s, "");
    const auto base = vault_record_text(session, std::chrono::system_clock::now(), std::chrono::steady_clock::now())->size();
    session.refresh = std::string(kVaultRecordLimit - base, 'r');
    ASSERT_TRUE(vault_store_session(session));
    EXPECT_EQ(store.stored()->size(), kVaultRecordLimit);

    session.refresh->push_back('r');
    const auto too_long = vault_store_session(session);
    EXPECT_EQ(too_long.error(), kStoreNotConfirmed);
    // The caller gets the same text as for a store that could not be confirmed; the word is what
    // names the size as the cause.
    EXPECT_EQ(vault_word(), "too-large");
    EXPECT_FALSE(store.stored()) << "the earlier record is deleted";
}

struct StoreFault {
    const char* name;
    FakeCredentialStore::Faults faults;
    std::string_view message;
    std::string_view word;
};

TEST_F(AccountTest, EveryStoreFailureLeavesNoRecordAndItsWord) {
    const StoreFault cases[] = {
        {"store unusable", {.refuse_open = true}, kStoreUnavailable, "vault-unavailable"},
        {"write refused", {.refuse_write = true}, kStoreNotConfirmed, "write-failed"},
        {"other bytes read back", {.read_back_instead = "{}"}, kStoreNotConfirmed, "readback-failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.entries.clear();
        store.faults = {};
        ASSERT_TRUE(vault_store_session(a_session()));  // an older record
        // The faults are switched on after the older record is in place, so the case shows what
        // happens to a record that a failed replacement should not leave behind.
        store.faults = c.faults;
        const auto stored = vault_store_session(a_session(3600s, "newer"));
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error(), c.message);
        EXPECT_EQ(vault_word(), c.word);
        // A store that cannot be opened cannot be cleaned up either, so the missing record is
        // checked for the other two faults.
        if (!c.faults.refuse_open) {
            EXPECT_FALSE(store.stored());
        }
    }
    // A failed store whose clean-up delete fails too reports the delete.
    store.faults = {.read_back_instead = "{}", .refuse_delete = true};
    // The record was written and may still be there, so the failed delete matters more than the
    // mismatch and replaces both its text and its word.
    EXPECT_EQ(vault_store_session(a_session()).error(), "Nie można usunąć zapisanej sesji Windows.");
    EXPECT_EQ(vault_word(), "delete-failed");
}

TEST_F(AccountTest, DeleteIsConfirmedByAReadBack) {
    ASSERT_TRUE(vault_delete_session()) << "no entry counts as deleted";
    EXPECT_EQ(vault_word(), "not-saved");

    // A delete that reports success is not enough: the entry must also be read back as gone. A
    // read that fails proves nothing, so it has the same result as an entry that stayed.
    const std::pair<FakeCredentialStore::Faults, std::string_view> cases[] = {
        {{.refuse_open = true}, kStoreUnavailable},
        {{.refuse_delete = true}, "Nie można usunąć zapisanej sesji Windows."},
        {{.keep_after_delete = true}, "Nie potwierdzono usunięcia zapisanej sesji."},
        {{.read_fails = true}, "Nie potwierdzono usunięcia zapisanej sesji."},
    };
    for (const auto& [faults, message] : cases) {
        SCOPED_TRACE(message);
        store.faults = {};
        ASSERT_TRUE(vault_store_session(a_session()));
        store.faults = faults;
        EXPECT_EQ(vault_delete_session().error(), message);
        EXPECT_EQ(vault_word(), faults.refuse_open ? "vault-unavailable" : "delete-failed");
    }
}

TEST_F(AccountTest, StatusBeforeAnythingAndAfterExpiry) {
    // The keys come in a fixed order that is not alphabetical, unlike those of the vault record.
    EXPECT_EQ(account_status_json(status()).dump(),
              R"({"signedIn":false,"name":null,"busy":false,"canRenew":false,"remembered":false,"vaultState":"not-checked"})");

    hold(a_session(-1s, "refresh"));
    // The expired session is kept because it can be renewed, so the name can still be shown
    // although nobody is signed in.
    auto renewable = status();
    EXPECT_FALSE(renewable.signed_in);
    EXPECT_TRUE(renewable.can_renew);
    EXPECT_EQ(renewable.name, "Nolt_Player");

    hold(a_session(-1s));
    // Asking for the status has a side effect: it clears the held session once it has expired and
    // has no refresh token.
    EXPECT_EQ(status().name, std::nullopt) << "an expired session without renewal is dropped";
    EXPECT_FALSE(held());
}

TEST_F(AccountTest, PoisonedLocksGiveTheirTexts) {
    vault_state().set_poisoned_for_tests(true);
    EXPECT_EQ(account_status_snapshot().error(), kVaultStateUnavailable);
    set_vault_state("saved");  // skipped without a word
    account_session().set_poisoned_for_tests(true);
    // Both locks are poisoned now and the account text is the one returned, so that failure takes
    // precedence over the vault one.
    EXPECT_EQ(account_status_snapshot().error(), kAccountStateUnavailable);
}

TEST_F(AccountTest, RememberNeedsMoreThanAMinuteLeft) {
    EXPECT_EQ(remember_session().error(), "Zaloguj się ponownie.");
    // Exactly a minute is not enough. The 61 seconds used below leave one second for the test to
    // reach the check.
    hold(a_session(60s));
    EXPECT_EQ(remember_session().error(), "Zaloguj się ponownie.");
    // The refusal comes before the store is touched.
    EXPECT_EQ(store.writes, 0);

    hold(a_session(61s));
    ASSERT_TRUE(remember_session());
    EXPECT_TRUE(held()->remembered);
    EXPECT_TRUE(held()->auto_restore);
    EXPECT_NE(store.stored()->find(R"("access":"game-access-token")"), std::string::npos);
    EXPECT_FALSE(account_busy().load());
}

TEST_F(AccountTest, RememberThatCannotStoreSaysSoAndKeepsTheSession) {
    hold(a_session());
    store.faults.refuse_write = true;
    EXPECT_EQ(remember_session().error(), "Nie udało się zapisać sesji Windows.");
    EXPECT_EQ(vault_word(), "write-failed");
    // The flag follows the store: it may be set just when the entry is confirmed, or the status
    // would promise a session that is not saved.
    EXPECT_FALSE(held()->remembered);
    EXPECT_TRUE(status().signed_in);
}

// Forgetting removes the saved copy and clears both flags, but the tokens in memory stay usable
// until they expire or the player signs out.
TEST_F(AccountTest, ForgetDeletesAndKeepsTheSessionSignedIn) {
    auto session = a_session();
    session.remembered = session.auto_restore = true;
    hold(session);
    ASSERT_TRUE(vault_store_session(session));
    ASSERT_TRUE(forget_session());
    EXPECT_FALSE(store.stored());
    EXPECT_EQ(vault_word(), "not-saved");
    EXPECT_FALSE(held()->remembered);
    EXPECT_FALSE(held()->auto_restore);
    EXPECT_TRUE(status().signed_in);
}

TEST_F(AccountTest, OneAccountOperationAtATime) {
    auto busy = AccountBusy::take();
    ASSERT_TRUE(busy);
    // A second take does not wait; it comes back empty at once, and the operations below turn that
    // into their refusal texts.
    EXPECT_FALSE(AccountBusy::take());
    EXPECT_EQ(remember_session().error(), "Poczekaj na zakończenie logowania.");
    EXPECT_EQ(forget_session().error(), "Poczekaj na zakończenie logowania.");
    EXPECT_EQ(sign_out().error(), kFinishSignInFirst);
    EXPECT_TRUE(status().busy);
    // Gives the flag back while the guard itself is still in scope.
    busy->release();
    EXPECT_FALSE(status().busy);
}

TEST_F(AccountTest, AFailureMidwayReleasesTheFlagAndPoisonsOnlyTheSessionRecord) {
    hold(a_session());
    store.faults.throw_on_write = true;
    // The exception leaves while the session record is locked, which poisons that lock. The busy
    // flag is released on the way out, so later operations can start.
    EXPECT_THROW(static_cast<void>(remember_session()), std::runtime_error);
    EXPECT_FALSE(account_busy().load());
    EXPECT_EQ(account_status_snapshot().error(), kAccountStateUnavailable);
    store.faults = {};
    // Storing works without the session lock, which puts an entry in place for the forget below.
    ASSERT_TRUE(vault_store_session(a_session()));
    // The entry is deleted before the poisoned record is reached, so the call reports an error
    // although the saved copy is gone.
    EXPECT_EQ(forget_session().error(), "Stan konta niedostępny.");
    EXPECT_FALSE(store.stored()) << "the entry goes even so";
    EXPECT_EQ(vault_word(), "not-saved");
    EXPECT_FALSE(account_busy().load());
}

TEST_F(AccountTest, SignOutDeletesTheEntryBeforeTheSession) {
    auto session = a_session();
    hold(session);
    ASSERT_TRUE(vault_store_session(session));
    // If the session were dropped first, a failed delete would leave a saved entry behind for a
    // player who appears signed out.
    store.faults.refuse_delete = true;
    EXPECT_EQ(sign_out().error(), "Nie można usunąć zapisanej sesji Windows.");
    EXPECT_TRUE(status().signed_in) << "the session stays while its entry does";
    EXPECT_FALSE(account_busy().load());

    store.faults = {};
    ASSERT_TRUE(sign_out());
    EXPECT_FALSE(held());
    EXPECT_EQ(vault_word(), "not-saved");
    ASSERT_TRUE(sign_out()) << "with nothing held and nothing stored";
}

TEST_F(AccountTest, SignOutWaitsForTheGameToClose) {
    hold(a_session());
    // The launch state is shared by the process; the fixture's reset ends it, so that later tests
    // can sign out.
    ASSERT_TRUE(game_launch::begin_launch("inst"));
    EXPECT_EQ(sign_out().error(), game_launch::kCloseGameFirst);
    // The refusal leaves the session untouched.
    EXPECT_TRUE(status().signed_in);
}

}  // namespace
}  // namespace nolt::account
