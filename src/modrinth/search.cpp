/*
 * Runs catalogue searches for one instance and shapes their results. Each search reads the
 * instance profile, checks its arguments, builds facets from the game version and hands
 * fetch_search_page a filter that maps or drops each hit. The filters test project type and game
 * version again on the answer, so a hit is shown only if it passes locally as well as on the
 * server. Mod searches then add the local state from the instance's files, which resource searches
 * leave empty.
 */
#include "modrinth/search.hpp"

#include "core/game_version.hpp"
#include "core/modrinth_client.hpp"
#include "core/plain_files.hpp"
#include "core/text.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"
#include "modrinth/mod_checks.hpp"
#include "modrinth/receipt.hpp"

#include <algorithm>
#include <array>

namespace nolt::modrinth {
namespace {

// The only sort values that pass is_valid_search_request; the chosen one is sent unchanged as the
// "index" parameter.
constexpr std::array<std::string_view, 5> kSorts{"relevance", "downloads", "follows", "newest", "updated"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view text) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// The hit rules both searches share, and the fields both fill.
std::optional<SearchHit> common_hit(const nlohmann::json& hit, std::string_view game_version) {
    if (!hit.is_object()) return std::nullopt;
    const auto project_id = string_member(hit, "project_id");
    // The id must be well formed before it is used further, since map_hit_fields passes it on to
    // the icon lookup and mod_local_state uses it to find a receipt.
    if (!project_id || !is_modrinth_id(*project_id) || !member_list_has(hit, "versions", game_version)) return std::nullopt;
    return map_hit_fields(hit, *project_id);
}

// An absent value becomes an explicit JSON null, so the key is present in every hit.
nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// The query, sort and offset are not checked here; callers run is_valid_search_request first. The
// filter is called only before this function returns, so it may capture the caller's locals by
// reference.
Result<SearchPage> fetch_search_page(std::string_view query, std::string facets, std::string_view sort,
                                     std::uint64_t offset, const HitFilter& accept_hit) {
    NOLT_TRY(const http::Client client, modrinth_http_client());
    NOLT_TRY(const nlohmann::json answer, get_json(client, api_url("/search", {
                                                                          {"query", std::string(query)},
                                                                          {"facets", std::move(facets)},
                                                                          {"index", std::string(sort)},
                                                                          {"limit", std::to_string(kSearchLimit)},
                                                                          {"offset", std::to_string(offset)},
                                                                      })));
    const auto* hits = member(answer, "hits");
    // A list longer than the requested limit is refused as a whole and not cut. An empty list is
    // valid and gives an empty page.
    if (!hits || !hits->is_array() || hits->size() > kSearchLimit) return fail(kBadHitListMessage);
    SearchPage page;
    // Dropped hits are not replaced from the next page: if the server sends 18 and the filter
    // refuses 3, the page holds 15. A short page therefore does not mean the last page.
    for (const auto& hit : *hits)
        if (auto accepted = accept_hit(hit)) page.hits.push_back(std::move(*accepted));
    // This is the server's count before local filtering, so it can exceed the number of hits that
    // paging through would show; a missing or unreadable count becomes 0.
    page.total = json_counter(answer, "total_hits").value_or(0);
    page.offset = offset;
    return page;
}

nlohmann::ordered_json search_page_to_json(const SearchPage& page) {
    auto hits = nlohmann::ordered_json::array();
    for (const auto& hit : page.hits) {
        nlohmann::ordered_json out;
        out["projectId"] = hit.project_id;
        out["title"] = hit.title;
        out["author"] = hit.author;
        out["description"] = hit.description;
        out["downloads"] = hit.downloads;
        out["follows"] = hit.follows;
        out["iconUrl"] = optional_text(hit.icon_url);
        out["categories"] = hit.categories;
        out["loaders"] = hit.loaders;
        out["gameVersions"] = hit.game_versions;
        out["updated"] = hit.updated;
        out["localState"] = optional_text(hit.local_state);
        hits.push_back(std::move(out));
    }
    nlohmann::ordered_json out;
    out["hits"] = std::move(hits);
    out["total"] = page.total;
    out["offset"] = page.offset;
    out["limit"] = page.limit;
    return out;
}

bool is_resource_kind(std::string_view kind) { return kind == "resourcepack" || kind == "shader"; }

bool is_valid_search_request(std::string_view query, std::uint64_t offset, std::string_view sort) {
    // Validity as UTF-8 is tested first, so the later checks work on well-formed text. The query
    // fits the limit when cutting it to 100 scalars changes nothing; this counts characters, not
    // bytes, so 100 two-byte letters still pass.
    const bool query_ok = is_valid_utf8(query) && first_scalars(query, 100) == query && !has_control_character(query);
    // Offsets must fall on page starts: 0, 18 and 36 pass, 20 does not. As 300 is no multiple of
    // 18, the largest accepted offset is 288, the seventeenth page.
    return query_ok && offset <= kMaxSearchOffset && offset % kSearchLimit == 0 && one_of(kSorts, sort);
}


// Modrinth joins the outer groups with AND and the entries inside a group with OR. For "fabric",
// "1.20.1" and no category the text is
// [["project_type:mod"],["categories:fabric"],["versions:1.20.1"],["client_side:required","client_side:optional"]].
std::string mod_search_facets(std::string_view loader, std::string_view game_version, std::string_view category) {
    nlohmann::json facets = nlohmann::json::array({
        nlohmann::json::array({"project_type:mod"}),
        nlohmann::json::array({fill_template("categories:{}", {loader})}),
        nlohmann::json::array({fill_template("versions:{}", {game_version})}),
        nlohmann::json::array({"client_side:required", "client_side:optional"}),
    });
    // The category gets a group of its own, so a hit must match both the loader and the category;
    // putting it in the loader's group would accept either one.
    if (!category.empty()) facets.push_back(nlohmann::json::array({fill_template("categories:{}", {category})}));
    return facets.dump();
}

std::string resource_search_facets(std::string_view kind, std::string_view game_version) {
    return nlohmann::json::array({
                                     nlohmann::json::array({fill_template("project_type:{}", {kind})}),
                                     nlohmann::json::array({fill_template("versions:{}", {game_version})}),
                                 })
        .dump();
}

std::optional<SearchHit> accept_mod_hit(const nlohmann::json& hit, std::string_view loader,
                                        std::string_view game_version) {
    auto out = common_hit(hit, game_version);
    // Comparing an empty optional decides what missing members mean: without "project_type" the
    // hit is dropped, but without "client_side" it is kept, since only the explicit value
    // "unsupported" excludes it.
    if (!out || string_member(hit, "project_type") != "mod" || !member_list_has(hit, "categories", loader) ||
        string_member(hit, "client_side") == "unsupported")
        return std::nullopt;
    add_hit_tags(hit, *out);
    return out;
}

std::optional<SearchHit> accept_resource_hit(const nlohmann::json& hit, std::string_view kind,
                                             std::string_view game_version) {
    auto out = common_hit(hit, game_version);
    // Only the common fields are filled for resources; add_hit_tags is not called, so categories
    // and loaders stay empty.
    if (!out || string_member(hit, "project_type") != kind) return std::nullopt;
    return out;
}

std::optional<std::string> mod_local_state(const std::filesystem::path& game_root, std::string_view instance_id,
                                           std::string_view project_id) {
    const auto receipt = read_mod_receipt(game_root, instance_id, project_id);
    // The first test covers a receipt that could not be read, the second an instance with no
    // receipt for this project; both mean no state is shown.
    if (!receipt || !*receipt) return std::nullopt;
    const auto mods = instance_store::instance_folder(game_root, instance_id, "mods");
    if (!mods) return std::nullopt;
    const auto enabled = check_plain_file_or_absent(*mods / (*receipt)->filename);
    // A failed check of the enabled name ends the lookup with none, without trying the disabled
    // name. If both files exist, "enabled" wins because it is tested first.
    if (!enabled) return std::nullopt;
    if (*enabled) return "enabled";
    // The switched-off name is the whole file name with a suffix, so "a.jar" becomes
    // "a.jar.disabled".
    const auto disabled = check_plain_file_or_absent(*mods / fill_template("{}.disabled", {(*receipt)->filename}));
    if (disabled && *disabled) return "disabled";
    return std::nullopt;
}

Result<SearchPage> search_mods(const std::filesystem::path& game_root, std::string_view instance_id,
                               std::string_view query, std::uint64_t offset, std::string_view sort,
                               std::string_view category) {
    NOLT_TRY(const auto profile, instance_store::read_instance_profile(game_root, instance_id));
    // The mapped loader name is used for both the facets and the hit filter, so the server and the
    // local check compare the same word.
    const auto loader = map_loader_to_modrinth(profile.loader);
    if (!loader) return fail(kNeedsModLoaderMessage);
    if (!is_supported_game_version(profile.version)) return fail(kModCatalogVersionsMessage);
    if (!is_valid_search_request(query, offset, sort)) return fail(kBadSearchMessage);
    if (!is_valid_category(category)) return fail(kBadCategoryMessage);
    NOLT_TRY(SearchPage page,
             fetch_search_page(query, mod_search_facets(*loader, profile.version, category), sort, offset,
                        [&](const nlohmann::json& hit) { return accept_mod_hit(hit, *loader, profile.version); }));
    // This reads local files for each kept hit and sends no further request. A failure there
    // leaves that hit without a state and does not fail the search.
    for (auto& hit : page.hits) hit.local_state = mod_local_state(game_root, instance_id, hit.project_id);
    return page;
}

Result<SearchPage> search_resources(const std::filesystem::path& game_root, std::string_view instance_id,
                                    std::string_view kind, std::string_view query, std::uint64_t offset,
                                    std::string_view sort) {
    // The kind is checked before the profile is read, because it goes straight into the
    // "project_type" facet.
    if (!is_resource_kind(kind)) return fail(kBadResourceKindMessage);
    NOLT_TRY(const auto profile, instance_store::read_instance_profile(game_root, instance_id));
    if (!is_supported_game_version(profile.version) || !is_valid_search_request(query, offset, sort))
        return fail(kBadSearchMessage);
    return fetch_search_page(query, resource_search_facets(kind, profile.version), sort, offset,
                      [&](const nlohmann::json& hit) { return accept_resource_hit(hit, kind, profile.version); });
}

}  // namespace nolt::modrinth
