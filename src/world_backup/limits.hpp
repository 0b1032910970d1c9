// The size limits of one backup, shared by the scan and the manifest rules.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nolt::world_backup {

// Folders and files of one `saves` tree, together.
inline constexpr std::size_t kMaxEntries = 50'000;
// Total file bytes of one backup (10 GiB).
inline constexpr std::uint64_t kMaxBackupBytes = 10ULL * 1024 * 1024 * 1024;

}  // namespace nolt::world_backup
