#include "platform/entry_stat.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

FsError error_from(int code) {
    FsError error;
    error.code = std::error_code(code, std::generic_category());
    if (code == ENOENT || code == ENOTDIR) error.kind = FsError::Kind::absent;
    else if (code == EEXIST) error.kind = FsError::Kind::exists;
    return error;
}

EntryStat from_stat(const struct stat& st) {
    EntryStat out;
    if (S_ISREG(st.st_mode)) out.kind = EntryKind::regular_file;
    else if (S_ISDIR(st.st_mode)) out.kind = EntryKind::directory;
    else if (S_ISLNK(st.st_mode)) out.kind = EntryKind::link;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modified_seconds = st.st_mtim.tv_sec;
    out.modified_nanoseconds = st.st_mtim.tv_nsec;
    return out;
}

}  // namespace

FsResult<EntryStat> entry_stat(const std::filesystem::path& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(error_from(errno));
    return from_stat(st);
}

FsResult<EntryStat> entry_stat(const Fd& file) {
    struct stat st{};
    if (::fstat(file.get(), &st) != 0) return std::unexpected(error_from(errno));
    return from_stat(st);
}

FsResult<void> hard_link(const std::filesystem::path& from, const std::filesystem::path& to) {
    // linkat without AT_SYMLINK_FOLLOW links a final link itself, never its target.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return std::unexpected(error_from(errno));
    return {};
}

}  // namespace nolt::platform
