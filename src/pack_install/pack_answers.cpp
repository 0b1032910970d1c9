/*
 * Builds the Modrinth search facets for modpacks and maps the answers to the launcher's records.
 * check_pack_filter judges the game and loader filters that pack_search_facets writes into the
 * query, and the two mappers hold the answers against the same filters again. An item that breaks
 * a rule becomes nullopt, so a caller can drop it and keep the rest. pack_versions_to_json turns
 * the accepted versions back into JSON.
 */
#include "pack_install/pack_search.hpp"

#include "core/text.hpp"
#include "instance_store/profile.hpp"
#include "modrinth/api.hpp"

#include <algorithm>
#include <array>

namespace nolt::pack_install {
namespace {

using modrinth::member;
using modrinth::string_member;
using modrinth::text_member_is;

constexpr std::size_t kMaxGameFilterBytes = 40;
// The empty entry makes "no loader filter" valid. The comparison is exact, so "Fabric" is refused.
constexpr std::array<std::string_view, 5> kLoaderFilters{"", "fabric", "quilt", "forge", "neoforge"};

// Covers names such as "1.20.1" or "1.21-pre1" and leaves out spaces, quotes, colons and brackets.
bool is_filter_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// A filter that is not empty must be in the member's list.
bool fits(const nlohmann::json& object, std::string_view key, std::string_view filter) {
    // Without a filter the member may even be absent; with one, a missing list counts as no match.
    if (filter.empty()) return true;
    const auto* list = member(object, key);
    return list && instance_store::json_list_has_text(*list, filter);
}

}  // namespace

// An empty game passes, since all_of is true for an empty range; both filters are therefore
// optional.
Result<void> check_pack_filter(std::string_view game, std::string_view loader) {
    const bool game_ok = game.size() <= kMaxGameFilterBytes && std::all_of(game.begin(), game.end(), is_filter_byte);
    const bool loader_ok = std::find(kLoaderFilters.begin(), kLoaderFilters.end(), loader) != kLoaderFilters.end();
    if (!game_ok || !loader_ok) return fail(kBadPackFilterMessage);
    return {};
}

// In Modrinth facets the outer list means "and", an inner list "or". For "1.20.1" and "fabric" the
// text is
// [["project_type:modpack"],["client_side:required","client_side:optional"],["versions:1.20.1"],["categories:fabric"]].
std::string pack_search_facets(std::string_view game, std::string_view loader) {
    nlohmann::json facets = nlohmann::json::array({
        nlohmann::json::array({"project_type:modpack"}),
        nlohmann::json::array({"client_side:required", "client_side:optional"}),
    });
    if (!game.empty()) facets.push_back(nlohmann::json::array({fill_template("versions:{}", {game})}));
    if (!loader.empty()) facets.push_back(nlohmann::json::array({fill_template("categories:{}", {loader})}));
    return facets.dump();
}

std::optional<modrinth::SearchHit> map_pack_hit(const nlohmann::json& hit, std::string_view game,
                                                std::string_view loader) {
    if (!hit.is_object()) return std::nullopt;
    const auto project_id = string_member(hit, "project_id");
    // A search hit is matched on "categories" for its loader, while a version is matched on
    // "loaders". A hit without "client_side" stays, because just the value "unsupported" excludes
    // it.
    if (!project_id || !modrinth::is_modrinth_id(*project_id) || !text_member_is(hit, "project_type", "modpack") ||
        !fits(hit, "versions", game) || !fits(hit, "categories", loader) ||
        text_member_is(hit, "client_side", "unsupported"))
        return std::nullopt;
    auto out = modrinth::map_hit_fields(hit, *project_id);
    modrinth::add_hit_tags(hit, out);
    return out;
}

// The first .mrpack file wins and its "primary" flag is not looked at. The pointer leads into
// files, so it is valid no longer than that value.
const nlohmann::json* find_mrpack_file(const nlohmann::json& files) {
    if (!files.is_array()) return nullptr;
    for (const auto& file : files) {
        const auto name = string_member(file, "filename");
        if (name && name->size() >= 7 && ascii_lower(*name).ends_with(".mrpack")) return &file;
    }
    return nullptr;
}

std::optional<PackVersion> map_pack_version(const nlohmann::json& version, std::string_view project_id,
                                            std::string_view game, std::string_view loader) {
    const auto id = string_member(version, "id");
    if (!id || !modrinth::is_modrinth_id(*id) || !text_member_is(version, "project_id", project_id) ||
        !text_member_is(version, "status", "listed") || !text_member_is(version, "version_type", "release") ||
        !fits(version, "game_versions", game) || !fits(version, "loaders", loader))
        return std::nullopt;
    const auto* files = member(version, "files");
    const auto* file = files ? find_mrpack_file(*files) : nullptr;
    // A version without a .mrpack file, or whose first one has no usable size, is dropped; later
    // files are not tried.
    const auto size = file ? modrinth::json_counter(*file, "size") : std::nullopt;
    if (!size) return std::nullopt;
    // A missing list becomes an empty one and does not drop the version.
    const auto list = [&](std::string_view key, std::size_t kept, std::size_t bytes) {
        const auto* value = member(version, key);
        return value ? modrinth::json_text_list(*value, kept, bytes) : std::vector<std::string>{};
    };
    return PackVersion{
        .id = *id,
        .number = modrinth::json_text_field(version, "version_number", 120),
        .name = modrinth::json_text_field(version, "name", 120),
        .bytes = *size,
        .game_versions = list("game_versions", 1000, 64),
        .loaders = list("loaders", 20, 40),
        .published = modrinth::json_text_field(version, "date_published", 40),
    };
}

// ordered_json keeps the keys in the order they are set here; plain json would sort them by name.
nlohmann::ordered_json pack_versions_to_json(const std::vector<PackVersion>& versions) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& version : versions) {
        nlohmann::ordered_json entry;
        entry["id"] = version.id;
        entry["number"] = version.number;
        entry["name"] = version.name;
        entry["bytes"] = version.bytes;
        entry["gameVersions"] = version.game_versions;
        entry["loaders"] = version.loaders;
        entry["published"] = version.published;
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace nolt::pack_install
