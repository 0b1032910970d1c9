/*
 * Runs the account self-test against an in-memory credential store and checks its two halves, the
 * sign-in primitives and the store round trip, by their flags and exact Polish texts. The fixture
 * swaps the fake in before a test and out after it, so run_security_test() reaches the fake
 * through the platform hook. Faults set on that store steer where the round trip stops, and its
 * write count and leftover entries show how far it got.
 */
#include "account/security_test.hpp"

#include "account/account_state.hpp"
#include "account/fake_credential_store.hpp"

#include <gtest/gtest.h>

// Fault sets name only the faults a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace nolt::account {
namespace {

using testing::FakeCredentialStore;

constexpr std::string_view kPkcePassed = "Generator systemowy, PKCE S256 i porównanie state: test poprawny.";
constexpr std::string_view kVaultPassed = "Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne.";

class SecuritySelfTest : public ::testing::Test {
protected:
    FakeCredentialStore store;
    void SetUp() override { platform::use_credential_store_for_tests(&store); }
    // The hook holds a raw pointer to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    void TearDown() override { platform::use_credential_store_for_tests(nullptr); }
};

TEST_F(SecuritySelfTest, AWorkingStorePassesBothPartsAndKeepsNoEntry) {
    const auto result = run_security_test();
    EXPECT_TRUE(result.pkce_ok);
    EXPECT_EQ(result.pkce_message, kPkcePassed);
    EXPECT_TRUE(result.vault_ok);
    EXPECT_EQ(result.vault_message, kVaultPassed);
    EXPECT_EQ(store.writes, 1);
    EXPECT_TRUE(store.entries.empty());
    // The messages can be pasted in unescaped because they hold no quotes or backslashes and
    // dump() leaves UTF-8 as it is.
    EXPECT_EQ(security_test_json(result).dump(),
              R"({"pkceOk":true,"pkceMessage":")" + std::string(kPkcePassed) + R"(","vaultOk":true,"vaultMessage":")" + std::string(kVaultPassed) + R"("})");
    EXPECT_EQ(kSecurityTestSecret.size(), 45u);
}

TEST_F(SecuritySelfTest, EachStoreFaultHasItsOwnText) {
    struct Case {
        const char* name;
        FakeCredentialStore::Faults faults;
        std::string_view message;
        int writes;
    };
    // The write count places each stop: 0 means the run ended before a write was accepted, 1 means
    // it failed later. A failing read gets the same text as an occupied name, since in both cases
    // the name is not known to be free.
    const Case cases[] = {
        {"store unusable", {.refuse_open = true}, "Nie można otworzyć magazynu Windows.", 0},
        {"an entry already there", {.reads_find_an_entry = true}, "Nie można utworzyć nowego wpisu testowego.", 0},
        {"reads fail", {.read_fails = true}, "Nie można utworzyć nowego wpisu testowego.", 0},
        {"write refused", {.refuse_write = true}, "Nie udało się zapisać i odczytać wpisu testowego w Windows.", 0},
        {"other bytes read back", {.read_back_instead = "other"}, "Nie udało się zapisać i odczytać wpisu testowego w Windows.", 1},
        {"delete refused", {.refuse_delete = true}, "Windows nie usunął wpisu testowego. Sprawdź Menedżera poświadczeń.", 1},
        {"kept after delete", {.keep_after_delete = true}, "Nie potwierdzono usunięcia wpisu testowego.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the faults leave the synthetic entry behind, so entries and counter are cleared
        // for each case.
        store.entries.clear();
        store.writes = 0;
        store.faults = c.faults;
        const auto result = run_security_test();
        EXPECT_TRUE(result.pkce_ok) << "the other part runs and passes";
        EXPECT_FALSE(result.vault_ok);
        EXPECT_EQ(result.vault_message, c.message);
        EXPECT_EQ(store.writes, c.writes);
        if (c.name == std::string_view("other bytes read back")) {
            EXPECT_TRUE(store.entries.empty()) << "deleted before the failure is told";
        }
    }
}

TEST_F(SecuritySelfTest, UsesAFreshEntryOfItsOwnAndNeverTheRememberedSession) {
    store.entries[{"dev.nolt.client.session", "minecraft"}] = "remembered";
    store.faults.keep_after_delete = true;  // leaves the synthetic entries behind to look at
    run_security_test();
    run_security_test();
    std::set<std::string> users;
    for (const auto& [key, secret] : store.entries) {
        if (key.first == "dev.nolt.client.session") continue;
        EXPECT_EQ(key.first, kSecurityTestService);
        EXPECT_EQ(key.second.size(), 43u);
        EXPECT_EQ(secret, kSecurityTestSecret);
        users.insert(key.second);
    }
    // The set folds equal names, so a second run that reused the first name would give 1 here.
    EXPECT_EQ(users.size(), 2u);
    EXPECT_EQ(store.stored(), "remembered");
}

}  // namespace
}  // namespace nolt::account
