// Commands of the Modrinth mods, resource packs and shader packs.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "modrinth/mod_install.hpp"
#include "modrinth/planner.hpp"
#include "modrinth/records.hpp"
#include "modrinth/resource_install.hpp"
#include "modrinth/search.hpp"
#include "modrinth/versions.hpp"

namespace nolt::app::commands {

// Searches, plans and installs Modrinth content for one instance. Every handler follows the same
// path: resolve the game root, move it and the arguments into a BlockingBody, call one modrinth
// function there and convert its result to JSON. Mods and resource packs have separate functions
// but share the JSON converters, so a page can read both kinds of reply in the same way. The
// handlers keep no state between calls; a plan is not remembered for a later install.
Result<BlockingBody> nolt_modrinth_search(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The arguments are passed on by position and several are strings in a row, so a swapped
        // pair would still compile. Keep the order in step with search_mods.
        NOLT_TRY(const auto page, modrinth::search_mods(game_root, args.string("instance"), args.string("query"),
                                                        args.u64("offset"), args.string("sort"),
                                                        args.string("category")));
        return modrinth::search_page_to_json(page);
    });
}

Result<BlockingBody> nolt_modrinth_versions(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        NOLT_TRY(const auto versions,
                 modrinth::list_mod_versions(game_root, args.string("instance"), args.string("projectId")));
        return modrinth::versions_to_json(versions);
    });
}

Result<BlockingBody> nolt_modrinth_install(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The ackDependencies flag is passed through unchanged; this handler neither checks
        // dependencies nor asks for the acknowledgement itself.
        NOLT_TRY(const auto installed,
                 modrinth::install_mod_version(game_root, args.string("instance"), args.string("projectId"),
                                               args.string("versionId"), args.boolean("ackDependencies")));
        return modrinth::installed_mod_file_json(installed);
    });
}

Result<BlockingBody> nolt_modrinth_plan(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // Takes the same instance, project and version as nolt_modrinth_install_plan, which gets
        // them again because the plan goes only to the page.
        NOLT_TRY(const auto plan, modrinth::plan_mod(game_root, args.string("instance"), args.string("projectId"),
                                                     args.string("versionId")));
        return modrinth::mod_plan_json(plan);
    });
}

Result<BlockingBody> nolt_modrinth_install_plan(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The page sends back its approved list and its ackConflicts answer along with the ids.
        // Both go to install_mod_plan as they came, so any comparison with a plan has to happen
        // there.
        NOLT_TRY(const auto installed,
                 modrinth::install_mod_plan(game_root, args.string("instance"), args.string("projectId"),
                                            args.string("versionId"), args.strings("approved"),
                                            args.boolean("ackConflicts")));
        // Starting from an explicit array matters when nothing was installed: the page then gets
        // [] where a default-constructed value would give null.
        auto out = nlohmann::ordered_json::array();
        // Keeps the order of the installed list, one entry for each file.
        for (const auto& file : installed) out.push_back(modrinth::installed_mod_file_json(file));
        return out;
    });
}

Result<BlockingBody> nolt_resource_search(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // Unlike the mod search, this one takes a "kind" and no category. The kind is passed on as
        // a plain string and is not checked here.
        NOLT_TRY(const auto page,
                 modrinth::search_resources(game_root, args.string("instance"), args.string("kind"),
                                            args.string("query"), args.u64("offset"), args.string("sort")));
        return modrinth::search_page_to_json(page);
    });
}

Result<BlockingBody> nolt_resource_versions(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The kind must go along with the project id here too, since nothing is remembered from
        // the search.
        NOLT_TRY(const auto versions, modrinth::list_resource_versions(game_root, args.string("instance"),
                                                                       args.string("kind"), args.string("projectId")));
        return modrinth::versions_to_json(versions);
    });
}

Result<BlockingBody> nolt_resource_install(const CallContext&, Args args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([game_root = std::move(game_root), args = std::move(args)]() -> CommandValue {
        // The page's "confirmed" answer is passed through, so a refusal without it would come from
        // install_resource_pack and reach the page as an error.
        NOLT_TRY(const auto installed,
                 modrinth::install_resource_pack(game_root, args.string("instance"), args.string("kind"),
                                                 args.string("projectId"), args.string("versionId"),
                                                 args.boolean("confirmed")));
        // One file is answered as a single object, not as an array like the reply of
        // nolt_modrinth_install_plan.
        return modrinth::installed_mod_file_json(installed);
    });
}

}  // namespace nolt::app::commands
