// The installable versions of one Modrinth project for one instance: the mod
// list, the resource and shader pack list with the pack acceptance rules, and
// the order both share (newest first, at most 50).
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "modrinth/records.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kBadResourceProjectMessage = "Nieprawidłowy projekt zasobów.";
inline constexpr const char* kResourceProjectRefusedMessage = "Projekt zasobów nie jest zgodny z instancją.";
inline constexpr const char* kBadResourceReleaseMessage = "Nieprawidłowe wydanie zasobów.";
inline constexpr const char* kNoPrimaryZipMessage = "Brak głównego pliku ZIP.";
inline constexpr const char* kBadZipNameMessage = "Nieprawidłowa nazwa ZIP.";
inline constexpr const char* kBadZipSizeMessage = "Nieprawidłowy rozmiar ZIP.";
inline constexpr const char* kBadVersionsAnswerMessage = "Nieprawidłowa odpowiedź wersji.";

// Largest resource or shader pack.
inline constexpr std::uint64_t kResourceFileCap = 128ull * 1024 * 1024;
// Most versions one answer may hold, and most entries a list shows.
inline constexpr std::size_t kMaxVersionsAnswer = 5000;
inline constexpr std::size_t kMaxListedVersions = 50;

// An accepted resource or shader pack version with its file.
struct ResourceVersion {
    VersionEntry entry;
    std::string url;
    std::string filename;
    std::string sha512;
    std::uint64_t size = 0;
};

// GET project: an approved project of that kind listing the game version.
Result<void> check_resource_project(const http::Client& client, std::string_view project_id, std::string_view kind,
                                    std::string_view game_version);
// A listed release of the project for the game version with a primary ZIP on
// the CDN; the first broken rule gives its message.
Result<ResourceVersion> parse_resource_version(const nlohmann::json& version, std::string_view project_id,
                                               std::string_view game_version);

// Stable, descending by `published` compared byte by byte; the first 50 kept.
// std::string compares bytes as unsigned, a prefix first: the order asked for.
template <class Entry>
void order_and_cut(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.published > b.published; });
    if (entries.size() > kMaxListedVersions) entries.resize(kMaxListedVersions);
}

Result<std::vector<VersionEntry>> list_mod_versions(const std::filesystem::path& game_root,
                                                    std::string_view instance_id, std::string_view project_id);
Result<std::vector<VersionEntry>> list_resource_versions(const std::filesystem::path& game_root,
                                                         std::string_view instance_id, std::string_view kind,
                                                         std::string_view project_id);

}  // namespace nolt::modrinth
