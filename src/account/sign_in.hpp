// Microsoft sign-in with PKCE: the sign-in page opens in the default browser,
// Microsoft's answer comes back to a one-shot loopback listener, and the code
// is exchanged for the token that the Xbox chain turns into a game session.
// The page never receives a token, only the account status.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nolt::account {

inline constexpr std::string_view kAuthorizePath = "/consumers/oauth2/v2.0/authorize";
inline constexpr std::string_view kTokenPath = "/consumers/oauth2/v2.0/token";

// An application/x-www-form-urlencoded body of `pairs`, in their order.
std::string form_text(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
// The build's client id when it is a GUID text (8-4-4-4-12 hex digits).
std::optional<std::string> oauth_client_id();
bool is_guid_text(std::string_view text);
// base64url(SHA-256(verifier)), 43 characters.
std::string pkce_s256(std::string_view verifier);
// Opens an authorize address of the configured sign-in host in the browser.
Result<void> open_login_in_browser(const std::string& url);
// The blocking body of the sign-in.
Result<AccountStatus> run_sign_in(bool renew);
// Asks a running account operation to stop at its next check.
void cancel_account_operation();

}  // namespace nolt::account
