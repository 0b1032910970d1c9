// The name and path rule of everything inside a backup: names that every
// desktop file system can hold, joined only after the whole path passed.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt::world_backup {

inline constexpr const char* kBadBackupPathMessage = "Nieprawidłowa ścieżka w kopii.";

inline constexpr std::size_t kMaxNameChars = 255;
inline constexpr std::size_t kMaxPathBytes = 1024;
inline constexpr std::size_t kMaxPathSegments = 64;

// Not empty, "." or ".."; no final space or '.'; at most 255 code points; no
// control character or any of "*/:<>?\|; no reserved device stem (CON, NUL,
// COM1, LPT², CONIN$, ... in any ASCII case).
bool is_valid_name_segment(std::string_view name);
// At most 1024 bytes and 64 '/'-separated segments, each passing the name rule.
bool is_valid_backup_path(std::string_view path);
// `root` with the segments of `path` appended; nothing is touched on disk.
Result<std::filesystem::path> join_backup_path(const std::filesystem::path& root, std::string_view path);

}  // namespace nolt::world_backup
