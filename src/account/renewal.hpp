// Renewing a game session without the browser: the Microsoft refresh token
// buys a new Microsoft access token, which the Xbox chain turns into a new
// session of the same player. `usable_session` hands the checked session to
// the code that talks to the game services or starts the game, renewing it
// first when it is near its end.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::account {

inline constexpr std::string_view kAppIdChanged = "Konfiguracja AppID uległa zmianie.";
// A session with this much time left or less is renewed before it is used.
inline constexpr std::chrono::seconds kRenewalMargin{60};

// Exactly 32 hexadecimal digits of either case.
bool is_hex_id32(const std::optional<std::string_view>& text);

// The refresh grant and the Xbox chain; the session of `expected_id` it gives
// is neither stored nor remembered.
Result<AccountSession> refresh_microsoft_token(const std::string& client_id, const std::string& refresh, const std::string& expected_id);
// Renews `copy` (a copy of the held session) under `account_busy` and holds
// the new session in its place; the old one stays on every failure.
Result<AccountSession> renew_session(const AccountSession& copy);
// The blocking body of the renew command.
Result<AccountStatus> renew_held_session();
// The held session, checked against the game services' profile (renewed
// first when near its end and `allow_renew`).
Result<PlaySession> usable_session(bool allow_renew);

}  // namespace nolt::account
