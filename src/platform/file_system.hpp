// File-system calls that never follow a link in the entry they act on. Folders
// are walked by descriptor (openat), so a level checked once cannot be swapped
// for a link before the next level is opened below it.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace nolt::platform {

struct FsError {
    enum class Kind {
        absent,      // the entry or a folder above it does not exist
        wrong_type,  // the entry exists but is not of the kind asked for (links included)
        exists,      // a create-new found an entry in the way
        system,      // any other failure
    };
    Kind kind = Kind::system;
    std::error_code code;
    // The system's own description of the failure.
    std::string text() const;
};

template <class T>
using FsResult = std::expected<T, FsError>;

// An open descriptor, closed when dropped.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Closes now, reporting a failed close.
    FsResult<void> close();

private:
    int fd_ = -1;
};

enum class EntryType { absent, regular_file, directory, other };

// `name` is looked up inside the open folder `dir`, or taken as a whole path
// when `dir` is null. A final link is never followed.

// The type of the entry itself (needs no read permission, never opens a
// device or FIFO for reading). A missing entry or parent folder is absent.
FsResult<EntryType> entry_type(const Fd* dir, const std::filesystem::path& name);
// Opens a folder that is a directory and not a link.
FsResult<Fd> open_directory(const Fd* dir, const std::filesystem::path& name);
// Creates one folder level with the default permissions; false when an entry
// of that name already exists.
FsResult<bool> make_directory(const Fd* dir, const std::filesystem::path& name);
// Opens a regular file for reading; a link, folder, FIFO, socket or device is
// wrong_type, and opening one never blocks.
FsResult<Fd> open_regular_file(const Fd* dir, const std::filesystem::path& name);
// The same, also giving the size of the file that was opened.
FsResult<Fd> open_regular_file(const Fd* dir, const std::filesystem::path& name, std::uint64_t& size);
// Creates a new file for writing; an existing entry of that name is `exists`.
FsResult<Fd> create_new_file(const std::filesystem::path& path);
// The same inside the open folder `dir`.
FsResult<Fd> create_new_file(const Fd& dir, const std::filesystem::path& name);

FsResult<std::uint64_t> file_size(const Fd& file);
// Reads up to out.size() bytes; 0 at the end of the file.
FsResult<std::size_t> read_some(const Fd& file, std::span<char> out);
// Writes every byte, repeating interrupted and partial writes.
FsResult<void> write_all(const Fd& file, std::span<const char> bytes);
// Flushes the file's data to the disk.
FsResult<void> flush_to_disk(const Fd& file);
// Moves `from` over `to`, replacing an existing file.
FsResult<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves the entry `from` of the open folder `dir` over its entry `to`.
FsResult<void> rename_over(const Fd& dir, const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `from` to `to` only while nothing is at `to` (`exists` otherwise).
FsResult<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// Lets the owner alone read, write and run the open file.
FsResult<void> make_owner_executable(const Fd& file);
// Removes a file, ignoring failure (used for clean-up on error paths).
void remove_file_quietly(const std::filesystem::path& path);
// True when the entry was removed.
bool remove_file_quietly(const Fd& dir, const std::filesystem::path& name);

// The names of the entries of an open folder (not "." and ".."), in the
// order the file system gives them.
FsResult<std::vector<std::string>> folder_entry_names(const Fd& dir);
// Removes a folder when it is empty, ignoring failure.
void remove_empty_folder_quietly(const std::filesystem::path& path);
// Removes a folder with everything inside it, ignoring failure. Nothing
// inside is followed: a link is removed itself, never what it points to.
void remove_tree_quietly(const std::filesystem::path& path);

}  // namespace nolt::platform
