/*
 * Turns one chosen version into an ordered, checked list of mods to install. resolve walks the
 * required dependencies depth first and records a mod after everything it requires;
 * plan_mod_install then goes over the finished list for clashing file names, declared conflicts,
 * files already present and the download total. Planning writes no mod file or receipt, and the
 * first refusal ends the whole plan.
 */
#include "modrinth/planner.hpp"

#include "core/modrinth_client.hpp"
#include "core/plain_files.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"
#include "modrinth/mod_checks.hpp"
#include "modrinth/receipt.hpp"
#include "modrinth/versions.hpp"

#include <algorithm>
#include <set>

namespace nolt::modrinth {
namespace {

// State shared by the recursion. The references and views borrow from plan_mod_install's arguments
// and locals, which must outlive the walk. A project being worked on is in path; once finished it
// leaves path and enters resolved.
struct Walk {
    const std::filesystem::path& game_root;
    std::string_view instance_id;
    std::string_view game_version;
    std::string_view loader;
    const http::Client& client;
    std::vector<ResolvedMod> resolved;
    std::vector<std::string> path;
};

// The version id a receipt names when its file is in "mods" as a plain file.
Result<std::optional<std::string>> installed_version(const Walk& walk, std::string_view project_id) {
    NOLT_TRY(const auto receipt, read_mod_receipt(walk.game_root, walk.instance_id, project_id));
    if (!receipt) return std::optional<std::string>();
    // A receipt stays behind when its jar is removed or renamed, so the mod counts as installed
    // only if the named file is really in the folder.
    NOLT_TRY(const auto mods, instance_store::instance_folder(walk.game_root, walk.instance_id, "mods"));
    NOLT_TRY(const bool present, check_plain_file_or_absent(mods / receipt->filename));
    if (!present) return std::optional<std::string>();
    return std::optional<std::string>(receipt->version_id);
}

// Settles one project and, through recursion, all it requires. An empty version_id means that any
// fitting version will do.
Result<void> resolve(Walk& walk, const std::string& project_id, const std::optional<std::string>& version_id) {
    if (!is_modrinth_id(project_id)) return fail(kBadDependencyProjectMessage);
    const auto done = std::find_if(walk.resolved.begin(), walk.resolved.end(),
                                   [&](const ResolvedMod& m) { return m.project_id == project_id; });
    // A shared dependency is settled once. If A requires B and C, and both require D, then D is
    // finished under B and merely found under C, giving D, B, C, A. A second demand passes if it
    // names no version or the same one.
    if (done != walk.resolved.end()) {
        if (!version_id || *version_id == done->version.entry.id) return {};
        return fail(kTwoVersionsMessage);
    }
    // Unfinished and met again means a cycle: when A requires B and B requires A, path is {A, B}
    // as A comes round.
    if (std::find(walk.path.begin(), walk.path.end(), project_id) != walk.path.end()) return fail(kCycleMessage);
    // Counts finished and unfinished mods together, so a thirteenth project is refused before it
    // is fetched, which also bounds the recursion depth.
    if (walk.resolved.size() + walk.path.size() >= kMaxPlannedMods) return fail(kTooManyModsMessage);

    NOLT_TRY(const nlohmann::json project, fetch_mod_project(walk.client, project_id, walk.game_version, walk.loader));
    const std::string title = json_text_field(project, "title", 120);
    NOLT_TRY(const std::optional<std::string> installed, installed_version(walk, project_id));

    nlohmann::json chosen;
    // A named version comes first, then the installed one, and only then the newest. An installed
    // dependency is therefore kept even when a newer release exists.
    if (version_id || installed) {
        NOLT_TRY(chosen, fetch_modrinth_version(walk.client, version_id ? *version_id : *installed));
    } else {
        NOLT_TRY(const nlohmann::json versions,
                 fetch_project_versions(walk.client, project_id, walk.loader, walk.game_version));
        if (!versions.is_array() || versions.size() > kMaxVersionsAnswer) return fail(kBadDependencyListMessage);
        const nlohmann::json* newest = newest_accepted_version(versions, project_id, walk.game_version, walk.loader);
        if (!newest) return fail(fill_template(kNoDependencyReleaseMessage, {title}));
        // Copied because newest points into versions, which ends with this block.
        chosen = *newest;
    }
    // All three ways of choosing pass through this check, so an installed version that no longer
    // suits the profile is refused as well.
    NOLT_TRY(ModVersion accepted, accept_mod_version(chosen, project_id, walk.game_version, walk.loader));
    // Reached when a named version differs from the active one; the planner does not swap versions
    // itself.
    if (installed && accepted.entry.id != *installed) return fail(fill_template(kOtherVersionActiveMessage, {title}));

    walk.path.push_back(project_id);
    const nlohmann::json dependencies = *member(chosen, "dependencies");
    for (const auto& dependency : dependencies) {
        // Only required entries are followed. Incompatible ones are read later, when the whole
        // list is known.
        if (!text_member_is(dependency, "dependency_type", "required")) continue;
        const auto named = string_member(dependency, "version_id");
        if (const auto dependency_project = string_member(dependency, "project_id")) {
            NOLT_TRY_VOID(resolve(walk, *dependency_project, named));
        } else if (!named) {
            return fail(kExternalFileMessage);
        } else {
            // Only a version is named, so it is fetched to learn which project it belongs to.
            NOLT_TRY(const nlohmann::json version, fetch_modrinth_version(walk.client, *named));
            const auto owner = string_member(version, "project_id");
            if (!owner) return fail(kNoDependencyProjectMessage);
            NOLT_TRY_VOID(resolve(walk, *owner, named));
        }
    }
    // Taken off only on success; a failure abandons the whole walk, so its path no longer matters.
    walk.path.pop_back();
    walk.resolved.push_back({project_id, title, std::move(accepted), dependencies});
    return {};
}

// Whether an "incompatible" declaration names the planned mod `other`.
bool conflicts_with(const nlohmann::json& declaration, const ResolvedMod& other) {
    // A version id, when given, decides alone: a declaration against version 1 of a project does
    // not touch a planned version 2.
    if (const auto version = string_member(declaration, "version_id"))
        return *version == other.version.entry.id;
    // A version_id that is neither text nor null matches nothing. Only a missing or null one
    // widens the declaration to the whole project.
    if (const auto* version = member(declaration, "version_id"); version && !version->is_null()) return false;
    return text_member_is(declaration, "project_id", other.project_id);
}

}  // namespace

nlohmann::ordered_json mod_plan_json(const ModPlan& plan) {
    auto items = nlohmann::ordered_json::array();
    for (const auto& item : plan.items) {
        nlohmann::ordered_json out;
        out["projectId"] = item.project_id;
        out["title"] = item.title;
        out["id"] = item.id;
        out["number"] = item.number;
        out["filename"] = item.filename;
        out["bytes"] = item.bytes;
        out["reused"] = item.reused;
        items.push_back(std::move(out));
    }
    nlohmann::ordered_json out;
    out["items"] = std::move(items);
    out["downloadBytes"] = plan.download_bytes;
    out["incompatible"] = plan.incompatible;
    return out;
}

Result<PlannedInstall> plan_mod_install(const std::filesystem::path& game_root, std::string_view instance_id,
                                        const instance_store::Profile& profile, const http::Client& client,
                                        std::string_view project_id, std::string_view version_id) {
    NOLT_TRY(const std::string loader, map_loader_to_modrinth(profile.loader));
    Walk walk{game_root, instance_id, profile.version, loader, client, {}, {}};
    NOLT_TRY_VOID(resolve(walk, std::string(project_id), std::string(version_id)));

    PlannedInstall planned;
    std::set<std::string> names;
    for (const auto& mod : walk.resolved) {
        const ModFile& file = mod.version.file;
        // Lower-cased because Core.jar and core.jar are the same file on a file system that
        // ignores case.
        if (!names.insert(ascii_lower(file.filename)).second) return fail(kSameFileNameMessage);
        for (const auto& declaration : mod.dependencies) {
            if (!text_member_is(declaration, "dependency_type", "incompatible")) continue;
            bool named_planned = false;
            // Looks at the whole list, earlier and later mods alike, so a declaration by either
            // side is enough to refuse the plan.
            for (const auto& other : walk.resolved) {
                if (other.project_id == mod.project_id || !conflicts_with(declaration, other)) continue;
                named_planned = true;
                break;
            }
            if (named_planned) return fail(fill_template(kDeclaredConflictMessage, {mod.title}));
            // Names no other planned mod, so it is only counted; install_mod_plan asks for an
            // acknowledgement when the count is above zero.
            ++planned.plan.incompatible;
        }
        NOLT_TRY(const ExistingModCheck existing, check_existing_mod(game_root, instance_id, mod.project_id, file));
        // Reused files cost no download. The total may reach the limit exactly: 100 MiB and 92 MiB
        // pass, one byte more fails.
        if (!existing.reused) {
            planned.plan.download_bytes += file.size;
            if (planned.plan.download_bytes > kMaxPlanDownloadBytes) return fail(kDownloadLimitMessage);
        }
        planned.plan.items.push_back({mod.project_id, mod.title, mod.version.entry.id, mod.version.entry.number,
                                      file.filename, file.size, existing.reused});
    }
    // Moved only after the loop, which reads these entries to build the items.
    planned.mods = std::move(walk.resolved);
    return planned;
}

// Takes neither the queue hold nor the install lock, so its answer is a preview that
// install_mod_plan works out again.
Result<ModPlan> plan_mod(const std::filesystem::path& game_root, std::string_view instance_id,
                         std::string_view project_id, std::string_view version_id) {
    NOLT_TRY(const auto profile, read_mod_instance_profile(game_root, instance_id));
    NOLT_TRY(const http::Client client, modrinth_http_client());
    NOLT_TRY(PlannedInstall planned, plan_mod_install(game_root, instance_id, profile, client, project_id, version_id));
    return std::move(planned.plan);
}

}  // namespace nolt::modrinth
