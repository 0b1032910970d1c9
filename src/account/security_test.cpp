#include "account/security_test.hpp"

#include "account/redirect_listener.hpp"
#include "account/sign_in.hpp"
#include "core/random_token.hpp"
#include "platform/credential_store.hpp"

namespace nolt::account {
namespace {

// The example of the PKCE specification (RFC 7636, Appendix B).
constexpr std::string_view kExampleVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr std::string_view kExampleChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

constexpr std::string_view kPkcePassed = "Generator systemowy, PKCE S256 i porównanie state: test poprawny.";
constexpr std::string_view kPkceFailed = "Niepoprawny wynik testu PKCE.";
constexpr std::string_view kCannotOpen = "Nie można otworzyć magazynu Windows.";
constexpr std::string_view kCannotCreate = "Nie można utworzyć nowego wpisu testowego.";
constexpr std::string_view kNotDeleted = "Windows nie usunął wpisu testowego. Sprawdź Menedżera poświadczeń.";
constexpr std::string_view kDeleteUnconfirmed = "Nie potwierdzono usunięcia wpisu testowego.";
constexpr std::string_view kRoundTripFailed = "Nie udało się zapisać i odczytać wpisu testowego w Windows.";
constexpr std::string_view kVaultPassed = "Zapis, odczyt i usunięcie syntetycznego wpisu w magazynie Windows: poprawne.";

bool pkce_part_passes() {
    const auto t1 = random_token_b64();
    const auto t2 = random_token_b64();
    const auto t3 = random_token_b64();
    return pkce_s256(kExampleVerifier) == kExampleChallenge && t1.size() == 43 && t2.size() == 43 && t3.size() == 43 && t1 != t2 &&
           t3 != t1 && pkce_s256(t1).size() == 43 && constant_time_equal(t3, t3) && !constant_time_equal(t3, t2);
}

// The store part's outcome: passed, or the text of the first failed check.
std::string_view vault_part() {
    auto entry = platform::credential_store().open(kSecurityTestService, random_token_b64());
    if (!entry) return kCannotOpen;
    // A fresh name must be free: nothing is written over an entry found there.
    if (entry->read().outcome != platform::CredentialOutcome::no_entry) return kCannotCreate;
    bool round_trip = false;
    if (entry->write(kSecurityTestSecret)) {
        const auto back = entry->read();
        round_trip = back.outcome == platform::CredentialOutcome::ok && back.secret == kSecurityTestSecret;
    }
    if (entry->remove() == platform::CredentialOutcome::failed) return kNotDeleted;
    if (entry->read().outcome != platform::CredentialOutcome::no_entry) return kDeleteUnconfirmed;
    if (!round_trip) return kRoundTripFailed;
    return kVaultPassed;
}

}  // namespace

SecurityTestResult run_security_test() {
    SecurityTestResult result;
    result.pkce_ok = pkce_part_passes();
    result.pkce_message = result.pkce_ok ? kPkcePassed : kPkceFailed;
    const auto vault = vault_part();
    result.vault_ok = vault == kVaultPassed;
    result.vault_message = vault;
    return result;
}

nlohmann::ordered_json security_test_json(const SecurityTestResult& result) {
    return {{"pkceOk", result.pkce_ok}, {"pkceMessage", result.pkce_message}, {"vaultOk", result.vault_ok}, {"vaultMessage", result.vault_message}};
}

}  // namespace nolt::account
