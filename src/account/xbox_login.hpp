// From a Microsoft access token to a game session: the Xbox Live user token,
// the XSTS token for the game services, the game-services login and the game
// profile. Every answer is capped, parsed and checked field by field before
// anything is kept.
#pragma once
#include "account/account_state.hpp"
#include "account/service_answers.hpp"
#include "core/http.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::string_view kSignInCancelled = "Logowanie anulowane.";

// "{label}: ..." texts for status, size, read and JSON failures.
Result<nlohmann::json> read_service_response(http::Response& response, std::string_view label);

Result<void> check_cancelled();
// "https://" + the game-services host + `path`.
std::string game_services_url(std::string_view path);
Result<nlohmann::json> post_json(const http::Client& client, const std::string& url, const nlohmann::json& value, std::string_view label);
Result<nlohmann::json> get_with_bearer(const http::Client& client, std::string_view path, const std::string& access, std::string_view label);
Result<std::pair<std::string, std::string>> fetch_game_profile(const http::Client& client, const std::string& access);

// The request bodies, compact with byte-sorted keys.
nlohmann::json user_token_body(std::string_view microsoft_access);
nlohmann::json xsts_body(std::string_view user_token);

// The whole chain; the session it returns is not stored yet.
Result<AccountSession> xbox_game_login(const http::Client& client, std::string client_id, const std::string& microsoft_access,
                                       std::optional<std::string> refresh);

}  // namespace nolt::account
