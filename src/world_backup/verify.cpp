// The manifest read from a backup folder, the proof that a tree equals it,
// and the verification of a stored backup.
#include "core/text.hpp"
#include "world_backup/manifest.hpp"
#include "world_backup/operations.hpp"
#include "world_backup/path_rules.hpp"
#include "world_backup/saves_scan.hpp"
#include "world_backup/store.hpp"

namespace nolt::world_backup {
namespace fs = std::filesystem;
namespace {

// The whole file, failing once it holds more than `cap` bytes.
Result<std::string> read_capped(const platform::Fd& file, std::size_t cap) {
    std::string bytes;
    std::vector<char> buffer(kCopyChunkBytes);
    for (;;) {
        const auto count = platform::read_some(file, buffer);
        if (!count) return fail(count.error().text());
        if (*count == 0) return bytes;
        if (bytes.size() + *count > cap) return fail(kManifestTooLargeMessage);
        bytes.append(buffer.data(), *count);
    }
}

}  // namespace

Result<Manifest> read_backup_manifest(const fs::path& backup_folder, std::string_view instance,
                                      std::string_view backup_id) {
    NOLT_TRY_VOID(check_plain_directory_chain(backup_folder));
    NOLT_TRY(const platform::Fd file, open_plain_file(backup_folder / kManifestFileName));
    NOLT_TRY(const std::string bytes, read_capped(file, kMaxManifestBytes));
    NOLT_TRY(Manifest manifest, parse_manifest(bytes));
    NOLT_TRY_VOID(check_manifest(manifest, instance, backup_id));
    return manifest;
}

Result<void> check_backup_content(const fs::path& folder, const Manifest& manifest) {
    NOLT_TRY(const SavesScan first, scan_world_saves(folder));
    if (first.directories != manifest.directories || first.files.size() != manifest.files.size() ||
        first.bytes != manifest.summary.bytes) {
        return fail(kContentMismatchMessage);
    }
    for (const Entry& entry : manifest.files) {
        const auto scanned = first.files.find(entry.path);
        if (scanned == first.files.end()) return fail(kMissingFileMessage);
        // Sizes first: a truncated or extended file fails without being read.
        if (scanned->second.size != entry.bytes) return fail(fill_template(kDigestMismatchTemplate, {entry.path}));
        NOLT_TRY(const fs::path file, join_backup_path(folder, entry.path));
        NOLT_TRY(const std::string digest, hash_and_copy_file(file, entry.bytes, nullptr));
        if (digest != entry.sha256) return fail(fill_template(kDigestMismatchTemplate, {entry.path}));
    }
    NOLT_TRY(const SavesScan second, scan_world_saves(folder));
    if (second != first) return fail(files_changed_error());
    return {};
}

Result<Summary> verify_world_backup(const fs::path& game_root, std::string_view id, std::string_view backup) {
    NOLT_TRY(const BackupLock lock, lock_backup_operation());
    if (!is_backup_id(backup)) return fail(kBadBackupIdMessage);
    NOLT_TRY(const auto backups, instance_backups_dir(game_root, id, false));
    if (!backups) return fail(kNoBackupsMessage);
    const fs::path backup_folder = *backups / std::string(backup);
    NOLT_TRY(const Manifest manifest, read_backup_manifest(backup_folder, id, backup));
    NOLT_TRY_VOID(check_backup_content(backup_folder / kSavesFolderName, manifest));
    return manifest.summary;
}

}  // namespace nolt::world_backup
