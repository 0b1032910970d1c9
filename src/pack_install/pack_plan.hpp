// The modpack planner: a Modrinth modpack version turned into a checked plan
// for a new instance before anything is written. The pack's `.mrpack` archive
// is fetched into memory, proven against the repository's size and SHA-512,
// every entry checked, and its `modrinth.index.json` read into the files to
// download from the CDN and the configuration files to copy from the archive.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::pack_install {

// One file to download.
struct PlanFile {
    std::string path;    // relative to the new instance folder, as the index writes it
    std::string url;     // the chosen CDN address, as the index writes it
    std::string sha1;    // 40 lower-case hex digits
    std::string sha512;  // 128 lower-case hex digits
    std::uint64_t size = 0;
};

// One configuration file copied from the archive.
struct OverrideFile {
    std::string path;   // the entry name without its "overrides/" or "client-overrides/"
    std::string bytes;  // the entry's whole contents
};

struct PackPlan {
    std::string name;  // the index's name, first 48 characters
    std::string game;
    std::string fabric_version;
    std::string archive_sha;         // SHA-512 of the archive, lower-case hex
    std::vector<std::string> files;  // every target path, ascending by bytes
    std::uint64_t required = 0;      // downloads
    std::uint64_t overrides = 0;
    std::uint64_t skipped_optional = 0;
    std::uint64_t skipped_server = 0;
    std::uint64_t download_bytes = 0;
    std::uint64_t override_bytes = 0;
    std::vector<PlanFile> download_files;      // in index order
    std::vector<OverrideFile> override_files;  // ascending by lower-cased path
};

// Largest archive, and the caps of what is read out of it.
inline constexpr std::uint64_t kMaxPackArchiveBytes = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackEntries = 1800;
inline constexpr std::uint64_t kMaxPackEntryBytes = 96ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackUnpackedBytes = 256ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackIndexBytes = 4ull * 1024 * 1024;
inline constexpr std::size_t kMaxPackFiles = 600;
inline constexpr std::uint64_t kMaxPackFileBytes = 96ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackDownloadBytes = 2ull * 1024 * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackOverrideBytes = 128ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackTargetBytes = kMaxPackDownloadBytes + kMaxPackOverrideBytes;

// The whole plan: project, version, archive, index (the cancel flag is read
// before every archive entry).
Result<PackPlan> plan_modpack(const http::Client& client, std::string_view project_id, std::string_view version_id);

// The archive's part of the plan, from its bytes: the entry scan, the index,
// the downloads, the overrides and the final target check. `archive_sha`,
// the version's game and loader checks are the caller's.
Result<PackPlan> plan_pack_archive(std::string_view archive);

// The reply of the plan command (every field but the two file lists).
nlohmann::ordered_json pack_plan_json(const PackPlan& plan);

// The version file that is the pack archive: the first primary ".mrpack"
// object, else the first ".mrpack" object; nullptr when there is none.
const nlohmann::json* pick_pack_archive(const nlohmann::json& files);
// Whether a target path may be written into a new instance.
bool check_pack_relative_path(std::string_view path);
// The first string of a "downloads" array that is an acceptable CDN address.
std::optional<std::string> pick_cdn_download_url(const nlohmann::json& downloads);

std::optional<std::string> as_sha512_hex(const std::optional<std::string>& text);
std::optional<std::string> as_sha1_hex(const std::optional<std::string>& text);
// Three dot-separated runs of ASCII digits, at most 32 bytes.
std::optional<std::string> as_pack_loader_version(const std::optional<std::string>& text);
// Not blank (Unicode white space) and free of control characters.
std::optional<std::string> as_pack_name(const std::optional<std::string>& text);

}  // namespace nolt::pack_install
