// The system credential store, against the real secret service of the D-Bus
// session that scripts/test starts (with an unlocked keyring of its own).
#include "platform/credential_store.hpp"
#include "support/keyring_session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace nolt::platform {
namespace {

class SystemCredentialStore : public ::testing::Test {
protected:
    // An entry of this test process only, so parallel runs never meet.
    const std::string service = "dev.nolt.client.test-" + std::to_string(::getpid());
    const std::string user = "tester";

    void SetUp() override {
        REQUIRE_KEYRING();
    }
    void TearDown() override {
        if (auto entry = system_credential_store().open(service, user)) entry->remove();
    }
};

TEST_F(SystemCredentialStore, WritesReadsBackReplacesAndRemovesTheExactBytes) {
    auto entry = system_credential_store().open(service, user);
    ASSERT_TRUE(entry) << "the keyring of the test session is unlocked";
    EXPECT_EQ(entry->read().outcome, CredentialOutcome::no_entry);
    EXPECT_EQ(entry->remove(), CredentialOutcome::no_entry);

    const std::string secret = R"({"auto":true,"kind":"renewable","refresh":"M.C5\u00e9_=+/"})" + std::string("\xc3\xa9 tail", 7);
    ASSERT_TRUE(entry->write(secret));
    auto back = entry->read();
    EXPECT_EQ(back.outcome, CredentialOutcome::ok);
    EXPECT_EQ(back.secret, secret);

    ASSERT_TRUE(entry->write("second"));
    EXPECT_EQ(entry->read().secret, "second") << "a write replaces the entry";
    // Another user name is another entry.
    auto other = system_credential_store().open(service, "someone-else");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->read().outcome, CredentialOutcome::no_entry);

    EXPECT_EQ(entry->remove(), CredentialOutcome::ok);
    EXPECT_EQ(entry->read().outcome, CredentialOutcome::no_entry);
}


}  // namespace
}  // namespace nolt::platform
