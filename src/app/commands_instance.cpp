// Commands of the instances and the game launch.
#include "account/account_state.hpp"
#include "account/renewal.hpp"
#include "app/command_handlers.hpp"
#include "app/folder_opener.hpp"
#include "core/app_paths.hpp"
#include "download_queue/hold.hpp"
#include "game_launch/game_files.hpp"
#include "game_launch/game_state.hpp"
#include "game_launch/launch.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/mod_metadata.hpp"
#include "instance_store/mod_switch.hpp"
#include "instance_store/open_folder.hpp"
#include "instance_store/prepare.hpp"
#include "instance_store/store.hpp"
#include "java_runtime/java_folders.hpp"
#include "platform/target_system.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

// Connects the page to the instance store and to the launch of the game. Quick reads and changes
// answer directly as a CommandValue, while the preflight, the launch, the metadata inspection and
// the sync return a BlockingBody with its inputs already resolved. Whether the game is busy is
// asked of game_launch, and two handlers use it: one passes it on, the other refuses.
Result<BlockingBody> nolt_preflight(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    NOLT_TRY(std::filesystem::path java_base, java_runtime::java_base_dir());
    // The body owns the hold: it is released when the check ends, however it ends.
    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    // The lambda is mutable because the body changes its own captured hold when it releases it.
    return BlockingBody([game_root = std::move(game_root), java_base = std::move(java_base), version = args.string("version"),
                         hold = std::move(hold)]() mutable -> CommandValue {
        // The result is used without NOLT_TRY: whatever the preflight finds goes to the page as
        // its JSON, not as a command error.
        const auto preflight = game_launch::run_preflight(game_root, java_base, version, platform::game_target_system());
        // The hold ends as soon as the check is done, before the JSON is built, so the queue is
        // not held for that step.
        hold.release();
        return game_launch::preflight_json(preflight);
    });
}

CommandValue nolt_prepare_instance(const CallContext&, const Args& args) {
    // A running game does not end the command here, unlike in nolt_set_mod_enabled. The flag is
    // handed to prepare_instance, which receives it together with the profile.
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

Result<BlockingBody> nolt_inspect_mod_metadata(const CallContext&, Args args) {
    // Only the id is taken out of the arguments, so the body carries that string and the root
    // instead of the whole argument set.
    std::string id = args.string("id");
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), id = std::move(id)]() -> CommandValue {
        NOLT_TRY(const auto report, instance_store::inspect_mod_file(game_root, id));
        return instance_store::mod_metadata_report_json(report);
    });
}

CommandValue nolt_game_status(const CallContext&, const Args&) {
    // Taking the snapshot can itself fail, and then the page gets an error instead of a status.
    NOLT_TRY(const auto status, game_launch::game_status_snapshot());
    return game_launch::game_status_json(status);
}

Result<BlockingBody> nolt_game_launch(const CallContext&, Args args) {
    game_launch::LaunchEnvironment env;
    NOLT_TRY(env.game_root, game_root_dir());
    NOLT_TRY(env.java_base, java_runtime::java_base_dir());
    // Both account callbacks run when they are called through env, not when it is filled in, so
    // they see the account as it is at that moment.
    env.account_status = [] { return account::account_status_snapshot(); };
    env.play_session = [] { return account::usable_session(true); };
    // The id and the allowMods choice are read now and travel with env; the body no longer needs
    // the arguments.
    return BlockingBody([env = std::move(env), id = args.string("id"), allow_mods = args.boolean("allowMods")]() -> CommandValue {
        NOLT_TRY(const auto status, game_launch::launch_game(env, id, allow_mods));
        return game_launch::game_status_json(status);
    });
}

Result<BlockingBody> nolt_sync_instance(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    // The profile is read from the arguments while the body is being built, so the body holds a
    // finished profile and only has to store it.
    return BlockingBody([game_root = std::move(game_root), profile = args.profile("profile")]() -> CommandValue {
        NOLT_TRY_VOID(instance_store::store_instance(game_root, profile));
        return ordered_json(nullptr);
    });
}

}  // namespace nolt::app::commands
