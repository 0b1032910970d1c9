// Recovering a backup as a new instance, and showing the backups folder.
#include "download_queue/hold.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/open_folder.hpp"
#include "instance_store/store.hpp"
#include "world_backup/operations.hpp"
#include "world_backup/path_rules.hpp"
#include "world_backup/store.hpp"

namespace nolt::world_backup {
namespace fs = std::filesystem;
namespace {

// Hex digits of the random id shown in the new instance's display name; the instance id itself
// keeps all 32.
constexpr std::size_t kRecoveryNameDigits = 8;

// Copies one manifest entry from the backup into the new instance; the copy
// reaches the disk before the next one starts.
Result<void> copy_entry(const fs::path& backup_saves, const fs::path& new_saves, const Entry& entry) {
    NOLT_TRY(const fs::path target, join_backup_path(new_saves, entry.path));
    NOLT_TRY(platform::Fd file, create_new_plain_file(target));
    NOLT_TRY(const fs::path source, join_backup_path(backup_saves, entry.path));
    // The digest covers the very chunks written to `file`, so the comparison below vouches for the
    // bytes copied and not for some earlier read of the source.
    NOLT_TRY(const std::string digest, hash_and_copy_file(source, entry.bytes, &file));
    if (digest != entry.sha256) return fail(kRecoveryChangedMessage);
    if (auto flushed = platform::flush_to_disk(file); !flushed) return fail(flushed.error().text());
    // Closed explicitly so that an error reported only at close still fails the recovery.
    if (auto closed = file.close(); !closed) return fail(closed.error().text());
    return {};
}

// Stores the profile first and inspects the stored instance second; an error from either step
// fails the recovery, and the inspection's value is dropped.
Result<void> register_new_instance(const fs::path& game_root, const instance_store::Profile& profile) {
    NOLT_TRY_VOID(instance_store::store_instance(game_root, profile));
    NOLT_TRY_VOID(instance_store::inspect_instance(game_root, profile.id));
    return {};
}

}  // namespace

// Checks come first, disk changes after them and registration last, so a recovery that fails
// during the copy stores no profile. The queue hold is taken before the backup lock, and both last
// until the return.
Result<instance_store::Profile> recover_world_backup(const fs::path& game_root, std::string_view id,
                                                     std::string_view backup) {
    NOLT_TRY(const download_queue::QueueHold hold, download_queue::QueueHold::take());
    NOLT_TRY(const BackupLock lock, lock_backup_operation());
    // Checked before the id becomes part of a path: the accepted form has no '/' and no '.', so
    // the folder stays directly below `*backups`.
    if (!is_backup_id(backup)) return fail(kBadBackupIdMessage);
    NOLT_TRY(const instance_store::Profile source, instance_store::read_instance_profile(game_root, id));
    NOLT_TRY(const auto backups, instance_backups_dir(game_root, id, false));
    if (!backups) return fail(kNoBackupsMessage);
    const fs::path backup_folder = *backups / std::string(backup);
    NOLT_TRY(const Manifest manifest, read_backup_manifest(backup_folder, id, backup));
    const fs::path backup_saves = backup_folder / kSavesFolderName;
    NOLT_TRY_VOID(check_backup_content(backup_saves, manifest));

    const fs::path instances = game_root / "instances";
    NOLT_TRY_VOID(check_plain_directory_chain(instances));
    const std::string hex = random_hex_id();
    // Version and loader are those recorded in the backup, not the source instance's present ones;
    // only `ram` comes from the source profile.
    const instance_store::Profile recovered{"recovery-" + hex, "Recovery " + hex.substr(0, kRecoveryNameDigits),
                                            manifest.summary.version, manifest.summary.loader, source.ram};
    const fs::path instance_folder = instances / recovered.id;
    NOLT_TRY_VOID(create_new_directory(instance_folder));
    NOLT_TRY_VOID(check_plain_directory_chain(instance_folder));
    const fs::path new_saves = instance_folder / kSavesFolderName;
    NOLT_TRY_VOID(create_new_directory(new_saves));
    // Folders go before files because create_new_plain_file needs an existing parent chain.
    NOLT_TRY_VOID(create_new_directories(new_saves, manifest.directories));
    for (const Entry& entry : manifest.files) NOLT_TRY_VOID(copy_entry(backup_saves, new_saves, entry));

    NOLT_TRY_VOID(check_backup_content(new_saves, manifest));
    // The backup was proved before the copy; proving it again catches a change made while the
    // files were being read.
    NOLT_TRY_VOID(check_backup_content(backup_saves, manifest));
    NOLT_TRY_VOID(register_new_instance(game_root, recovered));
    return recovered;
}

Result<void> open_backup_folder(const fs::path& game_root, std::string_view id, const fs::path& opener) {
    NOLT_TRY(BackupLock lock, lock_backup_operation());
    // With `create` set, every successful return holds a path, so `*folder` below needs no check
    // for none.
    NOLT_TRY(const auto folder, instance_backups_dir(game_root, id, true));
    lock.release();
    return instance_store::open_folder_with(*folder, opener);
}

}  // namespace nolt::world_backup
