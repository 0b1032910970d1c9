// Commands of the Discord presence.
#include "app/command_handlers.hpp"
#include "discord_presence/presence.hpp"

namespace nolt::app::commands {

// Both commands go through program_presence() and answer the same status JSON, so a page can use
// the reply to a switch without asking for the status again.
CommandValue nolt_discord_status(const CallContext&, const Args&) {
    return discord_presence::discord_status_json(discord_presence::program_presence().status());
}

CommandValue nolt_discord_set_enabled(const CallContext&, const Args& args) {
    NOLT_TRY(const auto status, discord_presence::program_presence().set_enabled(args.boolean("enabled")));
    return discord_presence::discord_status_json(status);
}

}  // namespace nolt::app::commands
