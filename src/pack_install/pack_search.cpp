/*
 * Answers the two lookups that come before a pack is planned: a search for modpacks and the list
 * of one pack's versions. Both check the game and loader filter first, send it along with the
 * request, and pass it again to the mapping of each returned entry.
 */
#include "pack_install/pack_search.hpp"

#include "core/modrinth_client.hpp"
#include "modrinth/api.hpp"
#include "modrinth/versions.hpp"

namespace nolt::pack_install {

using modrinth::text_member_is;

Result<modrinth::SearchPage> search_modpacks(std::string_view query, std::uint64_t offset, std::string_view sort,
                                             std::string_view game, std::string_view loader) {
    NOLT_TRY_VOID(check_pack_filter(game, loader));
    if (!modrinth::is_valid_search_request(query, offset, sort)) return fail(modrinth::kBadSearchMessage);
    return modrinth::fetch_search_page(query, pack_search_facets(game, loader), sort, offset,
                                       [&](const nlohmann::json& hit) { return map_pack_hit(hit, game, loader); });
}

Result<std::vector<PackVersion>> list_pack_versions(std::string_view project_id, std::string_view game,
                                                    std::string_view loader) {
    NOLT_TRY_VOID(check_pack_filter(game, loader));
    if (!modrinth::is_modrinth_id(project_id)) return fail(kBadPackIdMessage);
    NOLT_TRY(const http::Client client, modrinth_http_client());
    const std::string project_path = "/project/" + std::string(project_id);
    NOLT_TRY(const nlohmann::json project, modrinth::get_json(client, modrinth::api_url(project_path)));
    // The same conditions that plan_modpack sets for a project. Keep the two alike, or a pack
    // could be listed here and then refused when it is planned.
    if (!project.is_object() || !text_member_is(project, "id", project_id) ||
        !text_member_is(project, "project_type", "modpack") || !text_member_is(project, "status", "approved") ||
        text_member_is(project, "client_side", "unsupported"))
        return fail(kNotClientPackMessage);

    std::vector<std::pair<std::string, std::string>> query;
    // An empty game or loader leaves its parameter out, so the request is not narrowed by it.
    if (!game.empty()) query.emplace_back("game_versions", modrinth::json_array_of(game));
    if (!loader.empty()) query.emplace_back("loaders", modrinth::json_array_of(loader));
    NOLT_TRY(const nlohmann::json answer, modrinth::get_json(client, modrinth::api_url(project_path + "/version", query)));
    // An answer with too many entries is refused as a whole, not cut to the limit.
    if (!answer.is_array() || answer.size() > modrinth::kMaxVersionsAnswer) return fail(kBadPackVersionListMessage);
    std::vector<PackVersion> versions;
    // An entry that map_pack_version does not accept is skipped without failing the list, so the
    // result can be empty and still a success.
    for (const auto& version : answer)
        if (auto accepted = map_pack_version(version, project_id, game, loader)) versions.push_back(std::move(*accepted));
    // Runs after the filtering, so rejected entries take no place in the shortened list.
    modrinth::order_and_cut(versions);
    return versions;
}

}  // namespace nolt::pack_install
