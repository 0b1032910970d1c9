// Where the backups of an instance live, the one lock that lets a single
// backup operation run at a time, and the file rules every backup operation
// obeys: plain folders all the way up, plain files opened without following
// links, and the copy that hashes while it copies.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::world_backup {

inline constexpr const char* kBackupBusyMessage = "Trwa inna operacja kopii zapasowej. Poczekaj na jej zakończenie.";
inline constexpr const char* kNotPlainChainMessage =
    "Kopia wymaga zwykłych katalogów, bez dowiązań i punktów ponownej analizy.";
inline constexpr const char* kNoParentMessage = "Brak katalogu nadrzędnego.";
inline constexpr const char* kSpecialFileMessage = "Odrzucono plik specjalny lub dowiązanie.";
inline constexpr const char* kFilesChangedMessage = "Pliki zmieniły się podczas kopiowania. Zamknij grę i ponów próbę.";

inline constexpr const char* kStoreFolderName = "world-backups";
inline constexpr std::size_t kCopyChunkBytes = 128 * 1024;

// Holding one means a backup operation runs. Tried, never waited for; a
// holder that leaves by an exception poisons it, which counts as held.
class BackupLock {
public:
    BackupLock(BackupLock&& other) noexcept;
    BackupLock(const BackupLock&) = delete;
    BackupLock& operator=(const BackupLock&) = delete;
    BackupLock& operator=(BackupLock&&) = delete;
    ~BackupLock();

    // Frees the lock now (the open command lets go before it starts the opener).
    void release();

#ifdef NOLT_TEST_HOOKS
    static void set_poisoned_for_tests(bool poisoned);
#endif

private:
    friend Result<BackupLock> lock_backup_operation();
    explicit BackupLock(std::unique_lock<std::mutex> lock);
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_ = 0;
};

// The lock, or kBackupBusyMessage when another operation holds it.
Result<BackupLock> lock_backup_operation();

// The identity of a file's content as the file system reports it.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// `path` and every folder above it up to "/" are folders, none a link.
Result<void> check_plain_directory_chain(const std::filesystem::path& path);
// Creates one folder level below an existing plain parent; an existing
// folder is accepted.
Result<void> ensure_backup_directory(const std::filesystem::path& path);
// <game root>/world-backups/<id> of a prepared instance; created with
// `create`, otherwise none when it or the store root is absent.
Result<std::optional<std::filesystem::path>> instance_backups_dir(const std::filesystem::path& game_root,
                                                                  std::string_view id, bool create);

// The stamp of a regular file in a plain folder chain.
Result<FileStamp> plain_file_stamp(const std::filesystem::path& path);
// A regular file opened for reading without following a link and without
// blocking on a FIFO; checked again through the open descriptor.
Result<platform::Fd> open_plain_file(const std::filesystem::path& path);
// SHA-256 (lower-case hex) of the file at `source`, which must hold exactly
// `expected` bytes; copied to `target` as it is read when one is given.
Result<std::string> hash_and_copy_file(const std::filesystem::path& source, std::uint64_t expected,
                                       const platform::Fd* target);

inline std::string files_changed_error() { return kFilesChangedMessage; }

// One new folder level; an existing entry of that name is an error.
Result<void> create_new_directory(const std::filesystem::path& path);
// The folders of a tree, parents first, made new below `root`.
Result<void> create_new_directories(const std::filesystem::path& root, const std::vector<std::string>& directories);
// A new file for writing in a plain folder chain; an existing entry is an error.
Result<platform::Fd> create_new_plain_file(const std::filesystem::path& path);
// 16 bytes of the system's random generator as 32 lower-case hex digits.
std::string random_hex_id();

}  // namespace nolt::world_backup
