// Commands of the self-update.
#include "app/command_handlers.hpp"
#include "core/settings.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

CommandValue nolt_update_configuration(const CallContext&, const Args&) {
    const Settings current = settings();
    // Until the channel checks exist, a build that names a channel cannot
    // claim a trusted one.
    const bool named = !current.release_channel_url.empty() || !current.update_public_key.empty();
    return ordered_json{{"state", named ? "invalid" : "disabled"}, {"current", NOLT_VERSION}};
}

Result<BlockingBody> nolt_update_check(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_update_stage(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_update_self_test(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_update_verify_staged(const CallContext&, Args) {
    return fail(std::string(kNotAvailableYet));
}

Result<BlockingBody> nolt_update_install(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
