// Modpacks on Modrinth for the modpack browser: one page of search hits, and
// the installable release versions of one pack, newest first. Read-only: no
// file, state or lock is touched.
#pragma once
#include "core/result.hpp"
#include "modrinth/search.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::pack_install {

inline constexpr const char* kBadPackFilterMessage = "Nieprawidłowy filtr paczek.";
inline constexpr const char* kBadPackIdMessage = "Nieprawidłowy identyfikator paczki.";
inline constexpr const char* kNotClientPackMessage = "Nie jest to zatwierdzona paczka klienta.";
inline constexpr const char* kBadPackVersionListMessage = "Nieprawidłowa lista wydań paczki.";

// One installable release of a pack.
struct PackVersion {
    std::string id;
    std::string number;
    std::string name;
    std::uint64_t bytes = 0;  // of the version's first ".mrpack" file
    std::vector<std::string> game_versions;
    std::vector<std::string> loaders;
    std::string published;
};

// The game filter is empty or at most 40 of A-Z a-z 0-9 - . _; the loader is
// "", "fabric", "quilt", "forge" or "neoforge".
Result<void> check_pack_filter(std::string_view game, std::string_view loader);

// The compact JSON text of the pack search's facets.
std::string pack_search_facets(std::string_view game, std::string_view loader);
// A client modpack hit that fits the filters (an empty filter fits all).
std::optional<modrinth::SearchHit> map_pack_hit(const nlohmann::json& hit, std::string_view game,
                                                std::string_view loader);
// The first file whose "filename" ends ".mrpack" in any ASCII case.
const nlohmann::json* find_mrpack_file(const nlohmann::json& files);
// A listed release of the project fitting the filters, with a ".mrpack" file.
std::optional<PackVersion> map_pack_version(const nlohmann::json& version, std::string_view project_id,
                                            std::string_view game, std::string_view loader);

Result<modrinth::SearchPage> search_modpacks(std::string_view query, std::uint64_t offset, std::string_view sort,
                                             std::string_view game, std::string_view loader);
Result<std::vector<PackVersion>> list_pack_versions(std::string_view project_id, std::string_view game,
                                                    std::string_view loader);

// {id, number, name, bytes, gameVersions, loaders, published} per version.
nlohmann::ordered_json pack_versions_to_json(const std::vector<PackVersion>& versions);

}  // namespace nolt::pack_install
