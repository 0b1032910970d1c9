// Commands of the world backups.
#include "app/command_handlers.hpp"
#include "app/folder_opener.hpp"
#include "core/app_paths.hpp"
#include "instance_store/profile.hpp"
#include "world_backup/operations.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

// Runs the world backup operations for the page. Each handler resolves the game root first, so a
// failure there is answered before any body exists, and then returns a BlockingBody that owns the
// root and the arguments. When the body runs, it calls one world_backup operation and turns the
// result into JSON. An error from that operation leaves the body through NOLT_TRY and becomes the
// answer.
Result<BlockingBody> nolt_world_backup_list(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto list, world_backup::list_world_backups(game_root, args.string("id")));
        return world_backup::backup_list_json(list);
    });
}

Result<BlockingBody> nolt_world_backup_create(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto summary, world_backup::create_world_backup(game_root, args.string("id")));
        // Creating can succeed without a summary. That is no error: the page gets JSON null and
        // must tell it apart from a summary object.
        if (!summary) return ordered_json(nullptr);
        return world_backup::summary_to_json(*summary);
    });
}

Result<BlockingBody> nolt_world_backup_verify(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto summary,
                 world_backup::verify_world_backup(game_root, args.string("id"), args.string("backup")));
        return world_backup::summary_to_json(summary);
    });
}

Result<BlockingBody> nolt_world_backup_recover(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // Recovery answers a profile, not a backup summary, so the reply has the shape of the
        // instance store's profile JSON.
        NOLT_TRY(const auto profile,
                 world_backup::recover_world_backup(game_root, args.string("id"), args.string("backup")));
        return instance_store::profile_to_json(profile);
    });
}

Result<BlockingBody> nolt_world_backup_open(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // There is nothing to report on success, so null means the call went through.
        NOLT_TRY_VOID(world_backup::open_backup_folder(game_root, args.string("id"), folder_opener()));
        return ordered_json(nullptr);
    });
}

}  // namespace nolt::app::commands
