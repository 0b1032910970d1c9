// The downloaded runtime package as a sequence of entries, whatever its
// packing: a ZIP archive or a gzip-compressed tar. The extraction reads it in
// passes from the first entry, each entry's facts first, then its data.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace nolt::java_runtime {

struct RuntimeArchiveEntry {
    std::string name;  // as stored (a ZIP name without the UTF-8 mark read as code page 437)
    bool is_directory = false;
    std::optional<std::uint32_t> unix_mode;  // type and permission bits, when recorded
    std::uint64_t size = 0;                  // the declared size of its data
    // A link: where it points, as stored. A symbolic link's target is a path
    // relative to the link's folder; a hard link's is a name of the archive.
    std::optional<std::string> link_target;
    bool hard_link = false;
};

class RuntimeArchive {
public:
    virtual ~RuntimeArchive() = default;
    // The number of entries; a tar is counted by reading it, which stops once
    // the count exceeds `limit`.
    virtual Result<std::uint64_t> count_entries(std::uint64_t limit) = 0;
    // Starts a pass at the first entry.
    virtual Result<void> rewind() = 0;
    // The next entry of the pass; none after the last.
    virtual Result<std::optional<RuntimeArchiveEntry>> next_entry() = 0;
    // Reads the current entry's data; 0 at its end.
    virtual Result<std::size_t> read(std::span<char> buffer) = 0;
};

// Open a package on a file open for reading at its start; the archive owns
// the file from then on. The error is the archive reader's text.
Result<std::unique_ptr<RuntimeArchive>> open_zip_runtime_archive(platform::Fd file);
Result<std::unique_ptr<RuntimeArchive>> open_tar_gz_runtime_archive(platform::Fd file);

inline Result<std::unique_ptr<RuntimeArchive>> open_runtime_archive(platform::Fd file,
                                                                    platform::RuntimePackageKind kind) {
    if (kind == platform::RuntimePackageKind::zip) return open_zip_runtime_archive(std::move(file));
    return open_tar_gz_runtime_archive(std::move(file));
}

}  // namespace nolt::java_runtime
