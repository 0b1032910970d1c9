// Commands of the Microsoft account and the game session.
#include "app/command_handlers.hpp"
#include "core/settings.hpp"


namespace nolt::app::commands {

using nlohmann::ordered_json;

namespace {

// A GUID text: hex digits in groups of 8, 4, 4, 4 and 12 joined by '-'.
bool is_guid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash_place ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace

CommandValue nolt_auth_readiness(const CallContext&, const Args&) {
    const std::string client_id = settings().oauth_client_id;
    const bool valid = is_guid(client_id);
    return ordered_json{{"clientId", valid ? ordered_json(client_id) : ordered_json(nullptr)},
                        {"clientIdInvalid", !client_id.empty() && !valid},
                        {"redirectUri", "http://localhost"},
                        {"approval", "unverified"},
                        {"loginAvailable", valid}};
}

Result<BlockingBody> nolt_security_test(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_account_status(const CallContext&, const Args&) {
    // The account status as it reads with no session and no credential-store operation yet.
    return ordered_json{{"signedIn", false}, {"name", nullptr},      {"busy", false},
                        {"canRenew", false}, {"remembered", false}, {"vaultState", "not-checked"}};
}

Result<BlockingBody> nolt_account_sign_in(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_account_cancel(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_account_sign_out(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_remember(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_renew(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_restore(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_forget(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_skin(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_account_set_skin(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
