// The Discord presence of the program: while the user plays and the switch is
// on, the local Discord client shows the game. Switched off in every new process.
#pragma once
#include "core/result.hpp"
#include "discord_presence/presence_runner.hpp"

#include <nlohmann/json.hpp>

namespace nolt::discord_presence {

// The status reply: {"configured", "enabled", "state"} in this order.
nlohmann::ordered_json discord_status_json(const DiscordStatus& status);

// The program's presence, made at first use from the settings in force.
PresenceRunner& program_presence();

}  // namespace nolt::discord_presence
