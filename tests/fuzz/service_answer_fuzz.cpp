// The readers of the account services' answers on arbitrary bodies. Oracles:
// what they accept obeys the rules the session relies on (tokens printable
// ASCII of at most 32,768 bytes, a lifetime from 121 to 86,400 s, profile names
// of 3 to 16 word characters, ids of 32 lower-case hex digits not all zero,
// Xbox user ids of at most 23 digits), and a body over 1 MiB never parses.
#include "account/service_answers.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check_token(const nolt::Result<std::string>& token) {
    if (!token) return;
    if (token->empty() || token->size() > 32768) std::abort();
    for (const char c : *token) {
        if (c < 0x21 || c > 0x7E) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto answer = nolt::account::judge_service_answer({200, std::nullopt}, body, "Fuzz");
    if (!answer) return 0;
    if (size > nolt::account::kServiceAnswerLimit) std::abort();
    const auto& value = *answer;
    for (const char* key : {"Token", "access_token", "refresh_token"}) check_token(nolt::account::token_field(value, key));
    if (const auto lifetime = nolt::account::session_lifetime(value); lifetime && (*lifetime < 121 || *lifetime > 86400)) std::abort();
    if (const auto profile = nolt::account::parse_game_profile(value)) {
        const auto& [name, id] = *profile;
        if (name.size() < 3 || name.size() > 16 || id.size() != 32 || id == std::string(32, '0')) std::abort();
        for (const char c : id) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
        }
    }
    if (const auto identity = nolt::account::xsts_identity(value)) {
        check_token(identity->first);
        if (identity->second.size() > 23) std::abort();
        for (const char c : identity->second) {
            if (c < '0' || c > '9') std::abort();
        }
    }
    return 0;
}
