/*
 * Builds the program's one Discord presence runner and turns a status into JSON. The first call of
 * program_presence reads the settings into an environment; later calls return the same runner.
 */
#include "discord_presence/presence.hpp"

#include "core/settings.hpp"
#include "discord_presence/game_source.hpp"

namespace nolt::discord_presence {
namespace {

PresenceEnvironment program_environment() {
    const Settings current = settings();
    // The two empty values mean the system's pipe folder and the default timings of 1 s, 15 s and
    // 20 s.
    PresenceEnvironment environment{current.discord_application_id, {}, {}, running_game_start};
#ifdef NOLT_TEST_HOOKS
    environment.pipe_folder = current.discord_pipe_dir;
    environment.timings = {std::chrono::milliseconds(current.discord_tick_ms),
                           std::chrono::milliseconds(current.discord_retry_ms),
                           std::chrono::milliseconds(current.discord_resend_ms)};
#endif
    return environment;
}

}  // namespace

nlohmann::ordered_json discord_status_json(const DiscordStatus& status) {
    return {{"configured", status.configured}, {"enabled", status.enabled}, {"state", status.state}};
}

PresenceRunner& program_presence() {
    // Never destroyed: the thread lives until the process ends.
    static auto* presence = new PresenceRunner(program_environment());
    return *presence;
}

}  // namespace nolt::discord_presence
