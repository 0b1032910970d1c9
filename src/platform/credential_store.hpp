// The user's credential store: one secret per entry, named by a service and a
// user name. The system layer is the desktop's secret service; tests install
// a double of their own.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace nolt::platform {

enum class CredentialOutcome { ok, no_entry, failed };

struct CredentialRead {
    CredentialOutcome outcome = CredentialOutcome::failed;
    std::string secret;  // the stored bytes, when `outcome` is ok
};

// One opened entry.
class CredentialEntry {
public:
    virtual ~CredentialEntry() = default;
    // Creates or replaces the secret; false when the store refused.
    virtual bool write(std::string_view secret) = 0;
    virtual CredentialRead read() = 0;
    // ok when removed, no_entry when there was none.
    virtual CredentialOutcome remove() = 0;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The entry, or null when the store cannot be used (absent or locked).
    virtual std::unique_ptr<CredentialEntry> open(std::string_view service, std::string_view user) = 0;
};

// The store in use: the system's, unless a test has put another in place.
CredentialStore& credential_store();
// The system's own store (the secret service over D-Bus).
CredentialStore& system_credential_store();

#ifdef NOLT_TEST_HOOKS
// Puts `store` in place of the system's (null: back to the system's).
void use_credential_store_for_tests(CredentialStore* store);
#endif

}  // namespace nolt::platform
