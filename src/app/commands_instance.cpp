// Commands of the instances and the game launch.
#include "app/command_handlers.hpp"
#include "app/folder_opener.hpp"
#include "core/app_paths.hpp"
#include "game_launch/game_state.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/mod_switch.hpp"
#include "instance_store/open_folder.hpp"
#include "instance_store/prepare.hpp"
#include "instance_store/store.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

Result<BlockingBody> nolt_preflight(const CallContext&, Args) { return fail(std::string(kNotAvailableYet)); }

CommandValue nolt_prepare_instance(const CallContext&, const Args& args) {
    const bool busy = game_launch::is_game_busy();
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto info, instance_store::prepare_instance(game_root, args.profile("profile"), busy));
    return instance_store::instance_info_json(info);
}

CommandValue nolt_instance_info(const CallContext&, const Args& args) {
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto info, instance_store::inspect_instance(game_root, args.string("id")));
    return instance_store::instance_info_json(info);
}

CommandValue nolt_set_mod_enabled(const CallContext&, const Args& args) {
    // Before any file is touched, also when the mod is already in the wanted state.
    if (game_launch::is_game_busy()) return fail(std::string(game_launch::kCloseGameFirst));
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto info, instance_store::set_mod_enabled(game_root, args.string("id"), args.string("name"),
                                                               args.boolean("enabled")));
    return instance_store::instance_info_json(info);
}

CommandValue nolt_open_instance_folder(const CallContext&, const Args& args) {
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY_VOID(instance_store::open_instance_folder(game_root, args.string("id"), args.string("kind"), folder_opener()));
    return ordered_json(nullptr);
}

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
