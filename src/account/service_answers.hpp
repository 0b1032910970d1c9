// The readers of the account services' answers: status, size and JSON
// first, then each field the sign-in keeps, checked before it is kept.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::string_view kBadCredential = "Usługa nie zwróciła prawidłowego poświadczenia.";
inline constexpr std::uint64_t kServiceAnswerLimit = 1024 * 1024;

// The parts of an answer the readers judge, apart from the transport.
struct ServiceAnswer {
    int status = 0;
    std::optional<std::uint64_t> announced_length;
};

// The status and the announced size, before any body byte is read:
// "{label}: HTTP {status}. ..." or "{label}: zbyt duża odpowiedź.".
Result<void> judge_service_head(const ServiceAnswer& answer, std::string_view label);
// The head, then a body of at most 1 MiB that must be JSON.
Result<nlohmann::json> judge_service_answer(const ServiceAnswer& answer, std::string_view body, std::string_view label);
std::string too_large_text(std::string_view label);

// A string member of 1 to 32,768 printable ASCII bytes.
Result<std::string> token_field(const nlohmann::json& value, std::string_view key);
// Name (3 to 16 of A-Z a-z 0-9 _) and id (32 hex digits, not all zero, folded
// to lower case) of a profile answer.
Result<std::pair<std::string, std::string>> parse_game_profile(const nlohmann::json& value);
// The game login's lifetime in seconds: an integer from 121 to 86,400.
Result<std::uint32_t> session_lifetime(const nlohmann::json& value);
// The user hash and the Xbox user id (empty when none fits) of an XSTS answer.
Result<std::pair<std::string, std::string>> xsts_identity(const nlohmann::json& value);

}  // namespace nolt::account
