// Search of the Modrinth repository for mods, resource packs and shader packs
// that fit one instance: the argument rules, the facets, and the page of hits.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kBadResourceKindMessage = "Nieprawidłowy rodzaj zasobów.";
inline constexpr const char* kNeedsModLoaderMessage = "Wybierz instancję z modloaderem.";
inline constexpr const char* kModCatalogVersionsMessage = "Katalog modów obsługuje wersje 1.20.x i 1.21.x.";
inline constexpr const char* kBadSearchMessage = "Nieprawidłowe parametry wyszukiwania.";
inline constexpr const char* kBadCategoryMessage = "Nieprawidłowy filtr katalogu.";
inline constexpr const char* kBadHitListMessage = "Nieprawidłowa lista Modrinth.";

// Hits per page, and the largest offset.
inline constexpr std::uint64_t kSearchLimit = 18;
inline constexpr std::uint64_t kMaxSearchOffset = 300;

struct SearchHit {
    std::string project_id;
    std::string title;
    std::string author;
    std::string description;
    std::uint64_t downloads = 0;
    std::uint64_t follows = 0;
    std::optional<std::string> icon_url;
    std::vector<std::string> categories;
    std::vector<std::string> loaders;
    std::vector<std::string> game_versions;
    std::string updated;
    std::optional<std::string> local_state;  // "enabled", "disabled" or none
};

struct SearchPage {
    std::vector<SearchHit> hits;
    std::uint64_t total = 0;
    std::uint64_t offset = 0;
    std::uint64_t limit = kSearchLimit;
};

// {hits, total, offset, limit}; each hit {projectId, title, author,
// description, downloads, follows, iconUrl, categories, loaders,
// gameVersions, updated, localState}.
nlohmann::ordered_json search_page_to_json(const SearchPage& page);

// The fields every accepted hit carries (categories, loaders and local state
// left empty).
SearchHit map_hit_fields(const nlohmann::json& hit, std::string_view project_id);
// Splits the hit's "categories" into the content categories and the loader
// names it shows.
void add_hit_tags(const nlohmann::json& hit, SearchHit& out);

// Maps one hit of the answer, or drops it.
using HitFilter = std::function<std::optional<SearchHit>(const nlohmann::json&)>;
// One search request with these facets; the hits `accept_hit` keeps, in order.
Result<SearchPage> fetch_search_page(std::string_view query, std::string facets, std::string_view sort,
                                     std::uint64_t offset, const HitFilter& accept_hit);

// Whether `kind` is "resourcepack" or "shader".
bool is_resource_kind(std::string_view kind);
// The query (at most 100 characters, no control character), offset (a
// multiple of 18 up to 300) and sort rules.
bool is_valid_search_request(std::string_view query, std::uint64_t offset, std::string_view sort);
// Empty, or one of the 16 content categories.
bool is_valid_category(std::string_view category);

// The compact JSON text of the facets.
std::string mod_search_facets(std::string_view loader, std::string_view game_version, std::string_view category);
std::string resource_search_facets(std::string_view kind, std::string_view game_version);

// The hit as the mod search shows it, or none when it breaks a rule. The
// local state is left empty.
std::optional<SearchHit> accept_mod_hit(const nlohmann::json& hit, std::string_view loader,
                                        std::string_view game_version);
std::optional<SearchHit> accept_resource_hit(const nlohmann::json& hit, std::string_view kind,
                                             std::string_view game_version);

// "enabled" when the receipt's file is in "mods", "disabled" when only its
// switched-off name is, none otherwise, and none on any failure.
std::optional<std::string> mod_local_state(const std::filesystem::path& game_root, std::string_view instance_id,
                                           std::string_view project_id);

// The two searches, each one request.
Result<SearchPage> search_mods(const std::filesystem::path& game_root, std::string_view instance_id,
                               std::string_view query, std::uint64_t offset, std::string_view sort,
                               std::string_view category);
Result<SearchPage> search_resources(const std::filesystem::path& game_root, std::string_view instance_id,
                                    std::string_view kind, std::string_view query, std::uint64_t offset,
                                    std::string_view sort);

}  // namespace nolt::modrinth
