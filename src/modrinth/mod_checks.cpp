/*
 * Decides whether a Modrinth mod project and its versions fit an instance, and fetches the
 * documents needed for that. The instance's profile supplies the game version and the loader,
 * which map_loader_to_modrinth turns into the spelling Modrinth uses. Each version document goes
 * through accept_mod_version, which checks its release data, then its file through
 * pick_primary_mod_file, then its dependency list. Both functions that work on a whole version
 * array use that same check, so they agree on what is acceptable. Checks stop at the first failure
 * and return its message.
 */
#include "modrinth/mod_checks.hpp"

#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"

#include <array>
#include <utility>

namespace nolt::modrinth {
namespace {

// Longest JAR file name accepted, in bytes rather than characters.
constexpr std::size_t kMaxJarNameBytes = 170;

}  // namespace

// The match is exact and case-sensitive: "Fabric" is mapped, while "fabric" fails as unsupported.
Result<std::string> map_loader_to_modrinth(std::string_view loader) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kNames{{
        {"Fabric", "fabric"},
        {"Quilt", "quilt"},
        {"Forge", "forge"},
        {"NeoForge", "neoforge"},
    }};
    for (const auto& [profile_name, modrinth_name] : kNames)
        if (loader == profile_name) return std::string(modrinth_name);
    return fail(kUnsupportedLoaderMessage);
}

Result<instance_store::Profile> read_mod_instance_profile(const std::filesystem::path& game_root,
                                                           std::string_view instance_id) {
    NOLT_TRY(instance_store::Profile profile, instance_store::read_instance_profile(game_root, instance_id));
    // The mapping is called only to see whether it succeeds. Its own message is dropped, so an
    // unsuitable loader and an unsuitable game version give the same answer, while a profile that
    // cannot be read keeps its own error.
    if (!map_loader_to_modrinth(profile.loader) || !is_supported_game_version(profile.version))
        return fail(kModInstanceGateMessage);
    return profile;
}

// `loader` is the Modrinth spelling, as map_loader_to_modrinth returns it; the profile's "Fabric"
// would not be found in the project's list.
Result<nlohmann::json> fetch_mod_project(const http::Client& client, std::string_view project_id,
                                         std::string_view game_version, std::string_view loader) {
    // The id goes into the path unencoded, so it is checked before the address is built.
    if (!is_modrinth_id(project_id)) return fail(kBadModProjectMessage);
    NOLT_TRY(nlohmann::json project, get_json(client, api_url("/project/" + std::string(project_id))));
    const auto client_side = string_member(project, "client_side");
    // The returned "id" must equal the one asked for, so an answer for another project is refused.
    // A missing "client_side" is accepted; only the explicit text "unsupported" rules the project
    // out.
    const bool accepted = project.is_object() && text_member_is(project, "id", project_id) &&
                          text_member_is(project, "project_type", "mod") && text_member_is(project, "status", "approved") &&
                          client_side != "unsupported" && member_list_has(project, "loaders", loader) &&
                          member_list_has(project, "game_versions", game_version);
    if (!accepted) return fail(kModProjectRefusedMessage);
    return project;
}

// The id is placed in the path as given, so it must already be a valid project id. Both filters
// are sent as one-element JSON arrays, such as ["fabric"]. The answer is returned unchecked; its
// elements still have to go through accept_mod_version.
Result<nlohmann::json> fetch_project_versions(const http::Client& client, std::string_view project_id,
                                              std::string_view loader, std::string_view game_version) {
    return get_json(client, api_url("/project/" + std::string(project_id) + "/version",
                                    {{"loaders", json_array_of(loader)}, {"game_versions", json_array_of(game_version)}}));
}

Result<nlohmann::json> fetch_modrinth_version(const http::Client& client, std::string_view version_id) {
    if (!is_modrinth_id(version_id)) return fail(kBadDependencyIdMessage);
    NOLT_TRY(nlohmann::json version, get_json(client, api_url("/version/" + std::string(version_id))));
    if (!text_member_is(version, "id", version_id)) return fail(kVersionIdMismatchMessage);
    return version;
}

Result<ModFile> pick_primary_mod_file(const nlohmann::json& version, std::string_view project_id,
                                      std::string_view version_id) {
    const auto* files = member(version, "files");
    // An empty list is refused here, which is what makes taking the first element below valid.
    if (!files || !files->is_array() || files->empty() || files->size() > kMaxVersionFiles)
        return fail(kNoVersionFilesMessage);
    const nlohmann::json* chosen = pick_primary_file(*files);
    if (!chosen) chosen = &files->front();

    const auto filename = string_member(*chosen, "filename");
    // The name is checked before the URL, because the expected CDN path is built from it.
    if (!filename || !is_safe_file_name(*filename) || !ascii_lower(*filename).ends_with(".jar") ||
        filename->size() > kMaxJarNameBytes)
        return fail(kBadJarNameMessage);
    // A missing or null "file_type" and the text "unknown" pass; any other value marks the file as
    // something other than the main one.
    if (const auto* type = member(*chosen, "file_type");
        type && !type->is_null() && !(type->is_string() && type->get_ref<const std::string&>() == "unknown"))
        return fail(kNotMainModFileMessage);
    const auto url_text = string_member(*chosen, "url");
    // Ties the address to this project, version and file name, so a file belonging to another
    // version cannot be picked up through a mismatched URL.
    const auto url = url_text ? checked_cdn_file_url(*url_text, project_id, version_id, *filename) : std::nullopt;
    if (!url) return fail(kBadCdnUrlMessage);
    auto sha512 = file_sha512(*chosen);
    if (!sha512) return fail(kBadSha512Message);
    const auto size = json_counter(*chosen, "size");
    // The accepted range is 1 to 67,108,864 bytes, both ends included.
    if (!size || *size == 0 || *size > kModFileCap) return fail(kBadModSizeMessage);
    return ModFile{*url, *filename, std::move(*sha512), *size};
}

Result<ModVersion> accept_mod_version(const nlohmann::json& version, std::string_view project_id,
                                      std::string_view game_version, std::string_view loader) {
    const auto id = string_member(version, "id");
    // Checked first because the id becomes part of the CDN path that the file's URL must match.
    if (!id || !is_modrinth_id(*id)) return fail(kBadVersionMessage);
    const bool release = text_member_is(version, "project_id", project_id) && text_member_is(version, "status", "listed") &&
                         text_member_is(version, "version_type", "release") && member_list_has(version, "loaders", loader) &&
                         member_list_has(version, "game_versions", game_version);
    if (!release) return fail(kModVersionRefusedMessage);
    NOLT_TRY(ModFile file, pick_primary_mod_file(version, project_id, *id));
    const auto* dependencies = member(version, "dependencies");
    // The list must be present even when there is nothing to declare: an empty array passes, a
    // missing one fails.
    if (!dependencies || !dependencies->is_array() || dependencies->size() > kMaxDependencies)
        return fail(kBadDependencyListMessage);

    ModVersion accepted;
    accepted.entry.id = *id;
    // Display texts are cut to length and become empty when missing; they never cause a refusal.
    accepted.entry.number = json_text_field(version, "version_number", 120);
    accepted.entry.name = json_text_field(version, "name", 120);
    accepted.entry.filename = file.filename;
    accepted.entry.bytes = file.size;
    // These are counts only; the dependencies themselves are neither fetched nor resolved here.
    accepted.entry.required = count_required_dependencies(*dependencies);
    accepted.entry.incompatible = count_incompatible_dependencies(*dependencies);
    const auto* game_versions = member(version, "game_versions");
    accepted.entry.game_versions = game_versions ? json_text_list(*game_versions, 1000, 64) : std::vector<std::string>();
    accepted.entry.published = json_text_field(version, "date_published", 40);
    // Moved last, as the entry copies the file's name and size above.
    accepted.file = std::move(file);
    return accepted;
}

// The result points into `versions`, which must outlive it. It is null when nothing in the array
// is accepted, or when the value is no array.
const nlohmann::json* newest_accepted_version(const nlohmann::json& versions, std::string_view project_id,
                                              std::string_view game_version, std::string_view loader) {
    if (!versions.is_array()) return nullptr;
    const nlohmann::json* best = nullptr;
    std::optional<std::string> best_date;
    for (const auto& version : versions) {
        // Filters before comparing, so a newer beta or a release for another loader cannot
        // displace an older acceptable one.
        if (!accept_mod_version(version, project_id, game_version, loader)) continue;
        const auto date = string_member(version, "date_published");
        // ">=" hands ties to the later element; a date beats none.
        const bool better = !best || (date && (!best_date || *date >= *best_date)) || (!date && !best_date);
        if (better) {
            best = &version;
            best_date = date;
        }
    }
    return best;
}

// An element that fails any check is left out without an error, so an empty list can mean that
// none fitted or that the value was no array. No sorting is done.
std::vector<VersionEntry> accepted_mod_versions(const nlohmann::json& versions, std::string_view project_id,
                                                std::string_view game_version, std::string_view loader) {
    std::vector<VersionEntry> entries;
    if (!versions.is_array()) return entries;
    for (const auto& version : versions) {
        if (auto accepted = accept_mod_version(version, project_id, game_version, loader))
            entries.push_back(std::move(accepted->entry));
    }
    return entries;
}

}  // namespace nolt::modrinth
