/*
 * Checks Modrinth projects and versions against an instance and builds the version lists from
 * them. Each list reads the profile, confirms the project, fetches its versions, keeps the
 * acceptable ones and finally orders and cuts them. The resource install uses the same project
 * check and version parser, so a version shown in the list has passed the same rules that parser
 * applies at install time.
 */
#include "modrinth/versions.hpp"

#include "core/game_version.hpp"
#include "core/modrinth_client.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"
#include "modrinth/mod_checks.hpp"
#include "modrinth/search.hpp"

#include <algorithm>

namespace nolt::modrinth {
namespace {

// The result points into the caller's answer and copies nothing, so the answer must outlive it. An
// empty array passes and leads to an empty list.
Result<const nlohmann::json*> bounded_versions(const nlohmann::json& answer) {
    if (!answer.is_array() || answer.size() > kMaxVersionsAnswer) return fail(kBadVersionsAnswerMessage);
    return &answer;
}

}  // namespace

Result<void> check_resource_project(const http::Client& client, std::string_view project_id, std::string_view kind,
                                    std::string_view game_version) {
    if (!is_resource_kind(kind)) return fail(kBadResourceKindMessage);
    // The id is checked before it is joined into the request path, and a bad id or game version is
    // refused without sending a request.
    if (!is_modrinth_id(project_id) || !is_supported_game_version(game_version))
        return fail(kBadResourceProjectMessage);
    NOLT_TRY(const nlohmann::json project, get_json(client, api_url("/project/" + std::string(project_id))));
    // The answer must name the same project, be of the requested kind, be approved and list the
    // instance's game version; one miss refuses it, and all misses share one message.
    const bool accepted = project.is_object() && text_member_is(project, "id", project_id) &&
                          text_member_is(project, "project_type", kind) && text_member_is(project, "status", "approved") &&
                          member_list_has(project, "game_versions", game_version);
    if (!accepted) return fail(kResourceProjectRefusedMessage);
    return {};
}

// Every check runs before the result is filled, so a caller gets either a complete version or an
// error, never a partial one. The first broken rule decides the message.
Result<ResourceVersion> parse_resource_version(const nlohmann::json& version, std::string_view project_id,
                                               std::string_view game_version) {
    const auto id = string_member(version, "id");
    if (!id || !is_modrinth_id(*id)) return fail(kBadVersionMessage);
    // Only listed releases of this project for this game version pass; a beta is refused even if
    // everything else fits.
    if (!text_member_is(version, "project_id", project_id) || !text_member_is(version, "status", "listed") ||
        !text_member_is(version, "version_type", "release") || !member_list_has(version, "game_versions", game_version))
        return fail(kBadResourceReleaseMessage);
    const auto* files = member(version, "files");
    if (!files || !files->is_array() || files->empty() || files->size() > kMaxVersionFiles)
        return fail(kNoVersionFilesMessage);
    const auto* primary = pick_primary_file(*files);
    if (!primary) return fail(kNoPrimaryZipMessage);
    const auto raw_name = string_member(*primary, "filename");
    const auto filename = raw_name ? as_zip_file_name(*raw_name) : std::nullopt;
    if (!filename) return fail(kBadZipNameMessage);
    const auto url_text = string_member(*primary, "url");
    // The URL is checked against the project id, version id and file name together, so these must
    // already have been validated above.
    const auto url = url_text ? checked_cdn_file_url(*url_text, project_id, *id, *filename) : std::nullopt;
    if (!url) return fail(kBadCdnUrlMessage);
    auto sha512 = file_sha512(*primary);
    if (!sha512) return fail(kBadSha512Message);
    const auto size = json_counter(*primary, "size");
    // The size is required and must lie between 1 and kResourceFileCap, both ends included. The
    // installer relies on this bound when it compares and reads files.
    if (!size || *size == 0 || *size > kResourceFileCap) return fail(kBadZipSizeMessage);
    const auto* dependencies = member(version, "dependencies");
    // The list must be present even when there are no dependencies: an empty array passes, a
    // missing member does not, so the counts below never rest on absent data.
    if (!dependencies || !dependencies->is_array() || dependencies->size() > kMaxDependencies)
        return fail(kBadDependencyListMessage);

    ResourceVersion out;
    out.entry.id = *id;
    out.entry.number = json_text_field(version, "version_number", 120);
    out.entry.name = json_text_field(version, "name", 120);
    out.entry.filename = *filename;
    out.entry.bytes = *size;
    // Dependencies are counted here but do not cause a refusal, so a version with 2 required ones
    // still appears in the list with that count, while install_locked refuses it.
    out.entry.required = count_required_dependencies(*dependencies);
    out.entry.incompatible = count_incompatible_dependencies(*dependencies);
    // The pointer can be dereferenced without a check because member_list_has has already found
    // the game version in this member.
    out.entry.game_versions = json_text_list(*member(version, "game_versions"), 1000, 64);
    out.entry.published = json_text_field(version, "date_published", 40);
    out.url = *url;
    out.filename = *filename;
    out.sha512 = std::move(*sha512);
    out.size = *size;
    return out;
}

Result<std::vector<VersionEntry>> list_mod_versions(const std::filesystem::path& game_root,
                                                    std::string_view instance_id, std::string_view project_id) {
    NOLT_TRY(const auto profile, read_mod_instance_profile(game_root, instance_id));
    NOLT_TRY(const std::string loader, map_loader_to_modrinth(profile.loader));
    NOLT_TRY(const http::Client client, modrinth_http_client());
    // Only success matters here: an unsuitable project ends the listing before its versions are
    // requested.
    NOLT_TRY_VOID(fetch_mod_project(client, project_id, profile.version, loader));
    NOLT_TRY(const nlohmann::json answer, fetch_project_versions(client, project_id, loader, profile.version));
    NOLT_TRY(const nlohmann::json* versions, bounded_versions(answer));
    auto entries = accepted_mod_versions(*versions, project_id, profile.version, loader);
    // Cutting comes after filtering, so refused versions do not use up places in the list.
    order_and_cut(entries);
    return entries;
}

Result<std::vector<VersionEntry>> list_resource_versions(const std::filesystem::path& game_root,
                                                         std::string_view instance_id, std::string_view kind,
                                                         std::string_view project_id) {
    NOLT_TRY(const auto profile, instance_store::read_instance_profile(game_root, instance_id));
    NOLT_TRY(const http::Client client, modrinth_http_client());
    NOLT_TRY_VOID(check_resource_project(client, project_id, kind, profile.version));
    // The server narrows the answer by game version only; the parser below checks that again along
    // with the other rules.
    NOLT_TRY(const nlohmann::json answer,
             get_json(client, api_url("/project/" + std::string(project_id) + "/version",
                                      {{"game_versions", json_array_of(profile.version)}})));
    NOLT_TRY(const nlohmann::json* versions, bounded_versions(answer));
    std::vector<VersionEntry> entries;
    for (const auto& version : *versions) {
        // A version that breaks a rule is skipped and its error is dropped, so one bad record does
        // not lose the list. If none passes, the result is an empty list and not a failure. Only
        // the entry is kept; the URL and digest are parsed again at install time.
        if (auto accepted = parse_resource_version(version, project_id, profile.version))
            entries.push_back(std::move(accepted->entry));
    }
    order_and_cut(entries);
    return entries;
}

}  // namespace nolt::modrinth
