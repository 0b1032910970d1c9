// The local self-test of what the sign-in relies on: the system random
// generator, the PKCE S256 computation, the constant-time state comparison
// and a write, read and delete cycle in the credential store, on a synthetic
// entry of its own. No account data, no server.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::string_view kSecurityTestService = "dev.nolt.client.security-test";
// The synthetic entry's secret: 45 ASCII bytes.
inline constexpr std::string_view kSecurityTestSecret = "NOLT Client test value, no account credential";

struct SecurityTestResult {
    bool pkce_ok = false;
    std::string pkce_message;
    bool vault_ok = false;
    std::string vault_message;
};

// Both parts always run; neither failure is an error.
SecurityTestResult run_security_test();
nlohmann::ordered_json security_test_json(const SecurityTestResult& result);

}  // namespace nolt::account
