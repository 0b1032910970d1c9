#include "account/service_answers.hpp"

#include "core/text.hpp"

namespace nolt::account {
namespace {

constexpr std::size_t kTokenLimit = 32768;
constexpr std::string_view kNoIdentity = "Xbox nie potwierdził tożsamości.";
constexpr std::string_view kBadLifetime = "Nieprawidłowa ważność sesji.";
constexpr std::string_view kBadProfileName = "Nieprawidłowa nazwa profilu Minecraft.";
constexpr std::string_view kBadProfileId = "Nieprawidłowy identyfikator profilu Minecraft.";

bool all_of_bytes(std::string_view text, bool (*allowed)(char)) {
    for (const char c : text) {
        if (!allowed(c)) return false;
    }
    return true;
}

}  // namespace

Result<void> judge_service_head(const ServiceAnswer& answer, std::string_view label) {
    if (answer.status < 200 || answer.status > 299) {
        return fail(fill_template("{}: HTTP {}. Sprawdź konto, wymagane zgody i konfigurację AppID.", {label, std::to_string(answer.status)}));
    }
    if (answer.announced_length && *answer.announced_length > kServiceAnswerLimit) return fail(too_large_text(label));
    return {};
}

std::string too_large_text(std::string_view label) { return fill_template("{}: zbyt duża odpowiedź.", {label}); }

Result<nlohmann::json> judge_service_answer(const ServiceAnswer& answer, std::string_view body, std::string_view label) {
    NOLT_TRY_VOID(judge_service_head(answer, label));
    if (body.size() > kServiceAnswerLimit) return fail(too_large_text(label));
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) return fail(fill_template("{}: nieprawidłowa odpowiedź.", {label}));
    return value;
}

Result<std::string> token_field(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return fail(std::string(kBadCredential));
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return fail(std::string(kBadCredential));
    const auto& text = found->get_ref<const std::string&>();
    const bool printable = all_of_bytes(text, [](char c) { return c >= 0x21 && c <= 0x7E; });
    if (text.empty() || text.size() > kTokenLimit || !printable) return fail(std::string(kBadCredential));
    return text;
}

Result<std::pair<std::string, std::string>> parse_game_profile(const nlohmann::json& value) {
    const auto text_of = [&](const char* key) -> const std::string* {
        if (!value.is_object() || !value.contains(key) || !value[key].is_string()) return nullptr;
        return &value[key].get_ref<const std::string&>();
    };
    const auto* name = text_of("name");
    const auto name_byte = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    if (!name || name->size() < 3 || name->size() > 16 || !all_of_bytes(*name, name_byte)) return fail(std::string(kBadProfileName));
    const auto* id = text_of("id");
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (!id || id->size() != 32 || !all_of_bytes(*id, hex) || all_of_bytes(*id, [](char c) { return c == '0'; })) {
        return fail(std::string(kBadProfileId));
    }
    return std::pair{*name, ascii_lower(*id)};
}

Result<std::uint32_t> session_lifetime(const nlohmann::json& value) {
    // Only an integer written without a decimal point or an exponent counts.
    if (!value.is_object() || !value.contains("expires_in")) return fail(std::string(kBadLifetime));
    const auto& field = value["expires_in"];
    if (!field.is_number_unsigned()) return fail(std::string(kBadLifetime));
    const auto seconds = field.get<std::uint64_t>();
    if (seconds < 121 || seconds > 86400) return fail(std::string(kBadLifetime));
    return static_cast<std::uint32_t>(seconds);
}

Result<std::pair<std::string, std::string>> xsts_identity(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("DisplayClaims")) return fail(std::string(kNoIdentity));
    const auto& claims = value["DisplayClaims"];
    if (!claims.is_object() || !claims.contains("xui") || !claims["xui"].is_array() || claims["xui"].empty()) {
        return fail(std::string(kNoIdentity));
    }
    const auto& first = claims["xui"][0];
    NOLT_TRY(auto user_hash, token_field(first, "uhs"));
    std::string xuid;
    if (first.is_object() && first.contains("xid") && first["xid"].is_string()) {
        const auto& text = first["xid"].get_ref<const std::string&>();
        if (!text.empty() && text.size() <= 23 && all_of_bytes(text, [](char c) { return c >= '0' && c <= '9'; })) xuid = text;
    }
    return std::pair{std::move(user_hash), std::move(xuid)};
}

}  // namespace nolt::account
