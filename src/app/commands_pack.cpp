// Commands of the modpacks.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "core/modrinth_client.hpp"
#include "pack_install/pack_install.hpp"
#include "pack_install/pack_plan.hpp"
#include "pack_install/pack_progress.hpp"
#include "pack_install/pack_search.hpp"

namespace nolt::app::commands {

// Finds, plans and installs modpacks. Searching, planning and listing versions need no game
// folder, so their bodies carry only the arguments; the install resolves the game root first.
// Progress and cancel answer directly and take no id: they work on the progress state kept in
// pack_install, beside the body that installs.
Result<BlockingBody> nolt_pack_search(const CallContext&, Args args) {
    return BlockingBody([args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto page, pack_install::search_modpacks(args.string("query"), args.u64("offset"),
                                                                args.string("sort"), args.string("game"),
                                                                args.string("loader")));
        return modrinth::search_page_to_json(page);
    });
}

Result<BlockingBody> nolt_pack_plan(const CallContext&, Args args) {
    return BlockingBody([args = std::move(args)]() -> CommandValue {
        // The client is made inside the body, so a failure to create it is the body's error and
        // not one of the handler.
        NOLT_TRY(const http::Client client, modrinth_http_client());
        NOLT_TRY(const auto plan,
                 pack_install::plan_modpack(client, args.string("projectId"), args.string("versionId")));
        return pack_install::pack_plan_json(plan);
    });
}

Result<BlockingBody> nolt_pack_install(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The fields are filled by position. The first five are all strings, so a changed order in
        // NewPackInstance would compile and mix them up.
        const pack_install::NewPackInstance request{args.string("projectId"), args.string("versionId"),
                                                    args.string("archiveSha"), args.string("id"),
                                                    args.string("name"),      args.u8("ram")};
        NOLT_TRY(const auto result, pack_install::install_modpack(game_root, request));
        return pack_install::pack_install_result_json(result);
    });
}

CommandValue nolt_pack_progress(const CallContext&, const Args&) {
    // Reads a snapshot without NOLT_TRY, so this command has no error answer of its own.
    return pack_install::pack_progress_json(pack_install::pack_progress_snapshot());
}

CommandValue nolt_pack_cancel(const CallContext&, const Args&) {
    // This only places the request. The null that follows does not say that the install has ended;
    // the page learns that from the progress or from the install's own reply.
    pack_install::request_pack_cancel();
    return nullptr;
}

Result<BlockingBody> nolt_pack_versions(const CallContext&, Args args) {
    return BlockingBody([args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto versions, pack_install::list_pack_versions(args.string("projectId"), args.string("game"),
                                                                       args.string("loader")));
        return pack_install::pack_versions_to_json(versions);
    });
}

}  // namespace nolt::app::commands
