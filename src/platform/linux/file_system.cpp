#include "platform/file_system.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nolt::platform {
namespace {

FsError error_from(int code) {
    FsError error;
    error.code = std::error_code(code, std::generic_category());
    switch (code) {
        case ENOENT:
        case ENOTDIR:  // a level above is not a folder: nothing can be there
            error.kind = FsError::Kind::absent;
            break;
        case EEXIST:
            error.kind = FsError::Kind::exists;
            break;
        default:
            error.kind = FsError::Kind::system;
    }
    return error;
}

FsError last_error() { return error_from(errno); }

FsError wrong_type(int code) {
    FsError error;
    error.kind = FsError::Kind::wrong_type;
    error.code = std::error_code(code, std::generic_category());
    return error;
}

int dir_of(const Fd* dir) { return dir ? dir->get() : AT_FDCWD; }

// openat that repeats when a signal interrupts it.
int open_at(const Fd* dir, const std::filesystem::path& name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(dir_of(dir), name.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FsResult<struct stat> stat_of(const Fd& fd) {
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
    return st;
}

}  // namespace

std::string FsError::text() const { return code.message(); }

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::release() { return std::exchange(fd_, -1); }

FsResult<void> Fd::close() {
    if (fd_ < 0) return {};
    // Linux closes the descriptor even when close reports an error, so it is
    // never retried.
    if (::close(release()) != 0 && errno != EINTR) return std::unexpected(last_error());
    return {};
}

FsResult<EntryType> entry_type(const Fd* dir, const std::filesystem::path& name) {
    // The entry's own metadata (lstat): needs no read permission and opens
    // nothing, so a FIFO cannot block and a device is never touched.
    struct stat st{};
    if (::fstatat(dir_of(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        FsError error = last_error();
        if (error.kind == FsError::Kind::absent) return EntryType::absent;
        return std::unexpected(error);
    }
    if (S_ISREG(st.st_mode)) return EntryType::regular_file;
    if (S_ISDIR(st.st_mode)) return EntryType::directory;
    return EntryType::other;
}

FsResult<Fd> open_directory(const Fd* dir, const std::filesystem::path& name) {
    // O_PATH: walking on needs only search permission, as a path look-up does.
    const int fd = open_at(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        const int code = errno;
        // A link or a non-folder in the final place.
        if (code == ELOOP || code == ENOTDIR) {
            auto type = entry_type(dir, name);
            if (type && *type == EntryType::absent) return std::unexpected(error_from(ENOENT));
            return std::unexpected(wrong_type(code));
        }
        return std::unexpected(error_from(code));
    }
    Fd held(fd);
    auto st = stat_of(held);
    if (!st) return std::unexpected(st.error());
    if (!S_ISDIR(st->st_mode)) return std::unexpected(wrong_type(ENOTDIR));
    return held;
}

FsResult<bool> make_directory(const Fd* dir, const std::filesystem::path& name) {
    if (::mkdirat(dir_of(dir), name.c_str(), 0777) == 0) return true;
    if (errno == EEXIST) return false;
    return std::unexpected(last_error());
}

FsResult<Fd> open_regular_file(const Fd* dir, const std::filesystem::path& name, std::uint64_t& size) {
    // O_NONBLOCK: a FIFO put in the file's place opens at once and is refused
    // below instead of hanging the reader. On a regular file the flag changes
    // nothing (its reads never wait on it), so it is left set.
    const int fd = open_at(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP || code == ENXIO) return std::unexpected(wrong_type(code));
        return std::unexpected(error_from(code));
    }
    Fd held(fd);
    auto st = stat_of(held);
    if (!st) return std::unexpected(st.error());
    if (!S_ISREG(st->st_mode)) return std::unexpected(wrong_type(EINVAL));
    size = static_cast<std::uint64_t>(st->st_size);
    return held;
}

FsResult<Fd> open_regular_file(const Fd* dir, const std::filesystem::path& name) {
    std::uint64_t size = 0;
    return open_regular_file(dir, name, size);
}

FsResult<Fd> create_new_file(const std::filesystem::path& path) {
    const int fd = open_at(nullptr, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return std::unexpected(last_error());
    return Fd(fd);
}

FsResult<Fd> create_new_file(const Fd& dir, const std::filesystem::path& name) {
    const int fd = open_at(&dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return std::unexpected(last_error());
    return Fd(fd);
}

FsResult<std::uint64_t> file_size(const Fd& file) {
    auto st = stat_of(file);
    if (!st) return std::unexpected(st.error());
    return static_cast<std::uint64_t>(st->st_size);
}

FsResult<std::size_t> read_some(const Fd& file, std::span<char> out) {
    for (;;) {
        const ssize_t n = ::read(file.get(), out.data(), out.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(last_error());
    }
}

FsResult<void> write_all(const Fd& file, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        // A write that takes no byte would loop for ever.
        if (n == 0) return std::unexpected(error_from(EIO));
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

FsResult<void> flush_to_disk(const Fd& file) {
    // The data and the size that reaches it; timestamps need not wait for the disk.
    if (::fdatasync(file.get()) != 0) return std::unexpected(last_error());
    return {};
}

FsResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(last_error());
    return {};
}

FsResult<void> rename_over(const Fd& dir, const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat(dir.get(), from.c_str(), dir.get(), to.c_str()) != 0) return std::unexpected(last_error());
    return {};
}

FsResult<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return std::unexpected(last_error());
    }
    return {};
}

FsResult<void> make_owner_executable(const Fd& file) {
    if (::fchmod(file.get(), S_IRWXU) != 0) return std::unexpected(last_error());
    return {};
}

void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

bool remove_file_quietly(const Fd& dir, const std::filesystem::path& name) {
    return ::unlinkat(dir.get(), name.c_str(), 0) == 0;
}

void remove_empty_folder_quietly(const std::filesystem::path& path) { ::rmdir(path.c_str()); }

FsResult<std::vector<std::string>> folder_entry_names(const Fd& dir) {
    // The folder may be held for look-ups only (O_PATH): its entries are read
    // through a descriptor of its own.
    const int fd = open_at(&dir, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return std::unexpected(last_error());
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        const FsError error = last_error();
        ::close(fd);
        return std::unexpected(error);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int code = errno;
    ::closedir(listing);
    if (code != 0) return std::unexpected(error_from(code));
    return names;
}

namespace {

// Removes `name` inside the folder `parent`: a folder (opened without
// following a link, so a link to a folder is unlinked, not entered) after its
// entries, anything else by unlinking it.
void remove_entry_at(int parent, const char* name) {
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    // Names first, removals after: a folder read while it shrinks may skip entries.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
    }
    for (const auto& entry_name : names) remove_entry_at(::dirfd(folder), entry_name.c_str());
    ::closedir(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

void remove_tree_quietly(const std::filesystem::path& path) { remove_entry_at(AT_FDCWD, path.c_str()); }

}  // namespace nolt::platform
