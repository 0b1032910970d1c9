// One walk of a `saves` tree: every folder and file below it with the file
// stamps, within the backup's limits of 50,000 entries and 10 GiB.
#pragma once
#include "core/result.hpp"
#include "world_backup/limits.hpp"
#include "world_backup/store.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nolt::world_backup {

inline constexpr const char* kTooManyEntriesMessage = "Za dużo plików lub katalogów (limit 50 000).";
inline constexpr const char* kBadFileNameMessage = "Nieobsługiwana nazwa pliku.";
inline constexpr const char* kBadSavesPathMessage = "Nieobsługiwana ścieżka w zapisach świata.";
inline constexpr const char* kLinkInSavesMessage = "W zapisach wykryto dowiązanie. Nie wykonano pełnej kopii.";
inline constexpr const char* kSizeOverflowMessage = "Przekroczono limit rozmiaru.";
inline constexpr const char* kTooLargeMessage = "Kopia przekracza 10 GiB. Wykonaj ją ręcznie na osobnym dysku.";

struct SavesScan {
    // Relative paths of all folders below the scanned one, ascending by bytes.
    std::vector<std::string> directories;
    // Relative path of every file (std::string orders by bytes) to its stamp.
    std::map<std::string, FileStamp> files;
    std::uint64_t bytes = 0;
    bool operator==(const SavesScan&) const = default;
};

// Walks `folder` with an explicit stack. Links fail the scan, and so does
// anything that is neither a regular file nor a folder (FIFOs, sockets,
// devices), which is never opened.
Result<SavesScan> scan_world_saves(const std::filesystem::path& folder);

}  // namespace nolt::world_backup
