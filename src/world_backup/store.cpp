/*
 * Guards and carries out the file work of backup operations. A process-wide mutex with a poison
 * flag admits one operation at a time, and the caller keeps the returned BackupLock for as long as
 * it needs that protection. File helpers check the parent folder chain before they open or create
 * anything, then act, and some check again afterwards because the path can change in between.
 * Failures come back as results with a message; nothing here retries or cleans up.
 */
#include "world_backup/store.hpp"

#include "core/digest.hpp"
#include "instance_store/store.hpp"
#include "platform/entry_stat.hpp"
#include "platform/random.hpp"
#include "world_backup/path_rules.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <vector>

namespace nolt::world_backup {
namespace fs = std::filesystem;
namespace {

struct LockState {
    std::mutex mutex;
    std::atomic<bool> poisoned{false};
};

// Allocated once and never deleted, so the mutex stays usable even while other static objects are
// being destroyed at exit.
LockState& lock_state() {
    static auto* state = new LockState();
    return *state;
}

bool is_plain_folder(const platform::EntryStat& stat) { return stat.kind == platform::EntryKind::directory; }

// The entry's own attributes; absent is reported as none.
Result<std::optional<platform::EntryStat>> stat_or_absent(const fs::path& path) {
    auto stat = platform::entry_stat(path);
    if (stat) return std::optional(*stat);
    if (stat.error().kind == platform::FsError::Kind::absent) return std::optional<platform::EntryStat>();
    return fail(stat.error().text());
}

// False for "/", whose parent is itself, and for a single relative name such as "a", whose parent
// is empty. This is also what ends the climb in check_plain_directory_chain.
bool has_parent(const fs::path& path) { return !path.parent_path().empty() && path.parent_path() != path; }

FileStamp stamp_of(const platform::EntryStat& stat) {
    return FileStamp{stat.size, stat.modified_seconds, stat.modified_nanoseconds};
}

}  // namespace

// Remembers how many exceptions are already in flight, so a lock taken during unwinding is not
// poisoned by an exception older than itself.
BackupLock::BackupLock(std::unique_lock<std::mutex> lock)
    : lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {}

// The moved-from lock no longer owns the mutex, so its destructor cannot poison; only the final
// holder can.
BackupLock::BackupLock(BackupLock&& other) noexcept
    : lock_(std::move(other.lock_)), exceptions_at_start_(other.exceptions_at_start_) {}

// This body runs before `lock_` is destroyed, so the flag is set while the mutex is still held and
// the next taker is sure to see it. After release() nothing is owned and an exception no longer
// poisons.
BackupLock::~BackupLock() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_start_) lock_state().poisoned.store(true);
}

void BackupLock::release() {
    if (lock_.owns_lock()) lock_.unlock();
}

#ifdef NOLT_TEST_HOOKS
void BackupLock::set_poisoned_for_tests(bool poisoned) { lock_state().poisoned.store(poisoned); }
#endif

// Poison is read only once the mutex is owned. Outside the test hook nothing clears it, so after a
// poisoning each later call in this process gets the busy message.
Result<BackupLock> lock_backup_operation() {
    std::unique_lock lock(lock_state().mutex, std::try_to_lock);
    if (!lock.owns_lock() || lock_state().poisoned.load()) return fail(kBackupBusyMessage);
    return BackupLock(std::move(lock));
}

// Climbs from `path` to the top, for example /g/world-backups, /g, then /. The path itself must
// exist, as an absent level is an error too.
Result<void> check_plain_directory_chain(const fs::path& path) {
    for (fs::path at = path;; at = at.parent_path()) {
        const auto stat = platform::entry_stat(at);
        if (!stat) return fail(stat.error().text());
        if (!is_plain_folder(*stat)) return fail(kNotPlainChainMessage);
        if (!has_parent(at)) return {};
    }
}

Result<void> ensure_backup_directory(const fs::path& path) {
    if (!has_parent(path)) return fail(kNoParentMessage);
    NOLT_TRY_VOID(check_plain_directory_chain(path.parent_path()));
    // Whether the folder was made or already there is ignored. The check after it refuses an
    // existing entry that is not a plain folder.
    if (auto made = platform::make_directory(nullptr, path); !made) return fail(made.error().text());
    return check_plain_directory_chain(path);
}

// The profile is read first, so an id without a readable one fails before it is used in a path.
// The store root comes before the instance's folder in both branches, because the second lies
// inside the first.
Result<std::optional<fs::path>> instance_backups_dir(const fs::path& game_root, std::string_view id, bool create) {
    NOLT_TRY_VOID(instance_store::read_instance_profile(game_root, id));
    NOLT_TRY_VOID(check_plain_directory_chain(game_root));
    const fs::path store_root = game_root / kStoreFolderName;
    const fs::path folder = store_root / std::string(id);
    if (create) {
        NOLT_TRY_VOID(ensure_backup_directory(store_root));
        NOLT_TRY_VOID(ensure_backup_directory(folder));
        return std::optional(folder);
    }
    for (const fs::path& level : {store_root, folder}) {
        NOLT_TRY(const auto stat, stat_or_absent(level));
        if (!stat) return std::optional<fs::path>();
        NOLT_TRY_VOID(check_plain_directory_chain(level));
    }
    return std::optional(folder);
}

Result<FileStamp> plain_file_stamp(const fs::path& path) {
    if (!has_parent(path)) return fail(kNoParentMessage);
    NOLT_TRY_VOID(check_plain_directory_chain(path.parent_path()));
    const auto stat = platform::entry_stat(path);
    if (!stat) return fail(stat.error().text());
    // Only regular files: a FIFO, socket or device would block or never end a copy.
    if (stat->kind != platform::EntryKind::regular_file) return fail(kSpecialFileMessage);
    return stamp_of(*stat);
}

// The kind is tested by path before opening and through the descriptor afterwards: the entry could
// be swapped between the two steps, but the descriptor stays with the file that was opened.
Result<platform::Fd> open_plain_file(const fs::path& path) {
    NOLT_TRY_VOID(plain_file_stamp(path));
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) {
        if (file.error().kind == platform::FsError::Kind::wrong_type) return fail(kSpecialFileMessage);
        return fail(file.error().text());
    }
    const auto stat = platform::entry_stat(*file);
    if (!stat) return fail(stat.error().text());
    if (stat->kind != platform::EntryKind::regular_file) return fail(kSpecialFileMessage);
    return std::move(*file);
}

Result<std::string> hash_and_copy_file(const fs::path& source, std::uint64_t expected, const platform::Fd* target) {
    NOLT_TRY(const platform::Fd file, open_plain_file(source));
    Digest digest(DigestKind::sha256);
    std::vector<char> buffer(kCopyChunkBytes);
    std::uint64_t total = 0;
    for (;;) {
        const auto count = platform::read_some(file, buffer);
        if (!count) return fail(count.error().text());
        if (*count == 0) break;
        total += *count;
        // Tested before the write, so a growing file stops the copy and `target` never receives
        // more than `expected` bytes. With 200,000 expected, full reads give 131,072 and then
        // 68,928 bytes; one byte more fails here, while a file that ends early fails after the
        // loop.
        if (total > expected) return fail(files_changed_error());
        const std::string_view chunk(buffer.data(), *count);
        digest.update(chunk);
        if (target) {
            if (auto written = platform::write_all(*target, chunk); !written) return fail(written.error().text());
        }
    }
    if (total != expected) return fail(files_changed_error());
    return digest.finish_hex();
}

Result<void> create_new_directory(const fs::path& path) {
    const auto made = platform::make_directory(nullptr, path);
    if (!made) return fail(made.error().text());
    // make_directory answers false for an existing entry without an error, so the usual "exists"
    // message is built here.
    if (!*made) return fail(std::error_code(EEXIST, std::generic_category()).message());
    return {};
}

// Each parent must already exist when its child's turn comes: "world" has to precede
// "world/region". Ascending byte order ensures this, as a prefix sorts before anything longer.
Result<void> create_new_directories(const fs::path& root, const std::vector<std::string>& directories) {
    for (const std::string& directory : directories) {
        NOLT_TRY(const fs::path target, join_backup_path(root, directory));
        if (!has_parent(target)) return fail(kNoParentMessage);
        NOLT_TRY_VOID(check_plain_directory_chain(target.parent_path()));
        NOLT_TRY_VOID(create_new_directory(target));
    }
    return {};
}

Result<platform::Fd> create_new_plain_file(const fs::path& path) {
    if (!has_parent(path)) return fail(kNoParentMessage);
    NOLT_TRY_VOID(check_plain_directory_chain(path.parent_path()));
    auto file = platform::create_new_file(path);
    if (!file) return fail(file.error().text());
    return std::move(*file);
}

std::string random_hex_id() {
    std::array<unsigned char, 16> bytes{};
    platform::fill_random(bytes);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        // High half first, so byte 0xA3 becomes "a3" and 16 bytes give exactly 32 digits.
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

}  // namespace nolt::world_backup
