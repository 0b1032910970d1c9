// What the file system says of one entry itself, never of a link's target:
// its kind, size and last-write time, read by path (lstat) or through an open
// descriptor (fstat); and hard links, which publish a finished file under a
// second name without replacing anything.
#pragma once
#include "platform/file_system.hpp"

#include <cstdint>
#include <filesystem>

namespace nolt::platform {

enum class EntryKind { regular_file, directory, link, other };

struct EntryStat {
    EntryKind kind = EntryKind::other;
    std::uint64_t size = 0;
    // Last-write time (st_mtim): seconds since 1970 and the nanoseconds within.
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
};

// The entry at `path` itself; a final link is described, not followed.
FsResult<EntryStat> entry_stat(const std::filesystem::path& path);
// The file behind an open descriptor.
FsResult<EntryStat> entry_stat(const Fd& file);
// Makes `to` a second name of the file `from`; `exists` when `to` is taken.
FsResult<void> hard_link(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace nolt::platform
