// Commands of the instances and the game launch.
#include "app/command_handlers.hpp"
#include "game_launch/game_state.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

Result<BlockingBody> nolt_preflight(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_prepare_instance(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_instance_info(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_set_mod_enabled(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_open_instance_folder(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_inspect_mod_metadata(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_game_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto status, game_launch::game_status_snapshot());
    return game_launch::game_status_json(status);
}

Result<BlockingBody> nolt_game_launch(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_sync_instance(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

}  // namespace nolt::app::commands
