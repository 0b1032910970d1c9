// `manifest.json` of a backup: the instance it belongs to, its summary and
// every folder and file of the copied `saves` tree with size and SHA-256; its
// writer, its capped and checked reader, and the content check that proves a
// tree equals a manifest.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::world_backup {

inline constexpr const char* kManifestTooLargeMessage = "Manifest jest za duży.";
inline constexpr const char* kBadManifestMessage = "Nieprawidłowy manifest kopii.";
inline constexpr const char* kContentMismatchMessage = "Zawartość kopii nie odpowiada manifestowi.";
inline constexpr const char* kMissingFileMessage = "Brakuje pliku z kopii.";
inline constexpr const char* kDigestMismatchTemplate = "Niezgodna suma SHA-256 pliku: {}";

inline constexpr const char* kManifestFileName = "manifest.json";
inline constexpr const char* kManifestPartName = "manifest.part";
inline constexpr const char* kSavesFolderName = "saves";
inline constexpr std::size_t kMaxManifestBytes = 32 * 1024 * 1024;
inline constexpr std::uint8_t kManifestFormat = 1;

struct Summary {
    std::string id;  // save-<32 lower-case hex>, the backup's folder name
    std::uint64_t created_ms = 0;
    std::string version;
    std::string loader;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    bool operator==(const Summary&) const = default;
};

struct Entry {
    std::string path;
    std::uint64_t bytes = 0;
    std::string sha256;
    bool operator==(const Entry&) const = default;
};

struct Manifest {
    std::uint8_t format = kManifestFormat;
    std::string instance;
    Summary summary;
    std::vector<std::string> directories;  // strictly ascending by bytes
    std::vector<Entry> files;               // strictly ascending by path
    bool operator==(const Manifest&) const = default;
};

// "save-" and 32 digits 0-9 a-f.
bool is_backup_id(std::string_view text);

nlohmann::ordered_json summary_to_json(const Summary& summary);
// Compact, keys in the record's order, no final line feed.
std::string manifest_to_json(const Manifest& manifest);
// The records from the whole text: objects (any key order, unknown keys
// skipped, none repeated or missing) or arrays of the values in order. Faults
// end with the reader's " at line L column C".
Result<Manifest> parse_manifest(std::string_view bytes);
// The manifest's own rules, for a backup `backup_id` of instance `instance`.
Result<void> check_manifest(const Manifest& manifest, std::string_view instance, std::string_view backup_id);
// Reads and checks `manifest.json` in the backup folder (capped at 32 MiB).
Result<Manifest> read_backup_manifest(const std::filesystem::path& backup_folder, std::string_view instance,
                                      std::string_view backup_id);
// Proves that the tree at `folder` holds exactly the manifest's folders and
// files with their sizes and sums, and did not change meanwhile.
Result<void> check_backup_content(const std::filesystem::path& folder, const Manifest& manifest);

}  // namespace nolt::world_backup
