// Commands of the instances and the game launch.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/store.hpp"
#include "game_launch/game_state.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

Result<BlockingBody> nolt_preflight(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_prepare_instance(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_instance_info(const CallContext&, const Args& args) {
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto info, instance_store::inspect_instance(game_root, args.string("id")));
    return instance_store::instance_info_json(info);
}

CommandValue nolt_set_mod_enabled(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_open_instance_folder(const CallContext&, const Args&) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_inspect_mod_metadata(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_game_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto status, game_launch::game_status_snapshot());
    return game_launch::game_status_json(status);
}

Result<BlockingBody> nolt_game_launch(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

Result<BlockingBody> nolt_sync_instance(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), profile = args.profile("profile")]() -> CommandValue {
        NOLT_TRY_VOID(instance_store::store_instance(game_root, profile));
        return ordered_json(nullptr);
    });
}

}  // namespace nolt::app::commands
