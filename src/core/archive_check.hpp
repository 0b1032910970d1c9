// The check every entry of an outside archive passes before anything of the
// archive is written or planned.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nolt {

struct PrefixInfo {
    std::string written_form;  // the prefix exactly as it first appeared
    bool is_directory = false;
    bool seen_as_entry = false;  // an entry named exactly this prefix was seen
};

// The state of one archive (or one list of target paths); start a fresh one
// per archive and drop it after the first failure.
struct ArchiveCheck {
    // Keyed by the Unicode lower-case form of each path prefix seen.
    std::map<std::string, PrefixInfo> prefixes;
    std::uint64_t unpacked_total = 0;
};

// Checks one entry, in archive order: its path (at most 512 bytes and 32
// pieces, each a safe file name), its type (plain file or folder), the running
// total and the entry size against the caller's inclusive caps, and that no
// two entries land on one file or folder when letter case is ignored.
Result<void> check_archive_entry(ArchiveCheck& check, std::string_view name, bool is_directory,
                                 std::optional<std::uint32_t> unix_mode, std::uint64_t size,
                                 std::uint64_t max_entry_size, std::uint64_t max_total);

// The full Unicode lower-case mapping in the root locale (never the process
// locale: a Turkish locale would fold "I" differently), with the final sigma.
// Text that is not valid UTF-8 comes back unchanged.
std::string unicode_lower(std::string_view text);

// The ZIP reader's directory test: the stored name ends in '/' or '\'.
bool is_archive_directory_name(std::string_view name);

// The Unix mode of a ZIP entry from its central-directory record: `made_by`
// is the host system (upper byte of "version made by": 0 DOS, 3 Unix),
// `external_attributes` the raw 32-bit field. None when there is no mode.
std::optional<std::uint32_t> archive_unix_mode(std::uint8_t made_by, std::uint32_t external_attributes);

}  // namespace nolt
