// Commands of the Discord presence.
#include "app/command_handlers.hpp"
#include "core/settings.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

CommandValue nolt_discord_status(const CallContext&, const Args&) {
    // Switched off, as at start.
    return ordered_json{{"configured", !settings().discord_application_id.empty()}, {"enabled", false}, {"state", "off"}};
}

CommandValue nolt_discord_set_enabled(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
