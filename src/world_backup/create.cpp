// Listing an instance's backups, and making a new one.
#include "core/text.hpp"
#include "download_queue/hold.hpp"
#include "instance_store/store.hpp"
#include "platform/entry_stat.hpp"
#include "world_backup/operations.hpp"
#include "world_backup/path_rules.hpp"
#include "world_backup/saves_scan.hpp"
#include "world_backup/store.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace nolt::world_backup {
namespace fs = std::filesystem;
namespace {

// Milliseconds since 1970 from the system clock.
Result<std::uint64_t> now_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A clock set before 1970 gives a negative count, and the cast below would turn -1 into
    // 18446744073709551615.
    if (ms < 0) return fail(kClockBeforeEpochMessage);
    return static_cast<std::uint64_t>(ms);
}

// Copies one scanned file into the backup: the stamp must hold before and
// after the copy, and the copy reaches the disk before it counts.
Result<Entry> copy_scanned_file(const fs::path& source_root, const fs::path& target_root, const std::string& path,
                                const FileStamp& stamp) {
    NOLT_TRY(const fs::path source, join_backup_path(source_root, path));
    NOLT_TRY(const fs::path target, join_backup_path(target_root, path));
    // Catches a file that changed between the scan and its turn to be copied; the second stamp
    // further down catches a change during the copy.
    NOLT_TRY(const FileStamp before, plain_file_stamp(source));
    if (before != stamp) return fail(files_changed_error());
    NOLT_TRY(platform::Fd file, create_new_plain_file(target));
    NOLT_TRY(std::string digest, hash_and_copy_file(source, stamp.size, &file));
    if (auto flushed = platform::flush_to_disk(file); !flushed) return fail(flushed.error().text());
    NOLT_TRY(const FileStamp after, plain_file_stamp(source));
    if (after != stamp) return fail(files_changed_error());
    // Closed explicitly so that a late write error fails the backup instead of being lost in a
    // destructor.
    if (auto closed = file.close(); !closed) return fail(closed.error().text());
    return Entry{path, stamp.size, std::move(digest)};
}

// Writes `manifest.part`, then publishes it as `manifest.json` by a hard
// link, which never replaces an existing manifest.
Result<void> publish_manifest(const fs::path& backup_folder, const std::string& bytes) {
    NOLT_TRY_VOID(check_plain_directory_chain(backup_folder));
    const fs::path part = backup_folder / kManifestPartName;
    // All bytes are written, flushed and closed under the temporary name first, so the final name
    // never stands for a half-written manifest.
    NOLT_TRY(platform::Fd file, create_new_plain_file(part));
    if (auto written = platform::write_all(file, bytes); !written) return fail(written.error().text());
    if (auto flushed = platform::flush_to_disk(file); !flushed) return fail(flushed.error().text());
    if (auto closed = file.close(); !closed) return fail(closed.error().text());
    if (auto linked = platform::hard_link(part, backup_folder / kManifestFileName); !linked) {
        return fail(linked.error().text());
    }
    // Both names point to the same file after the link, so this drops only the spare name and the
    // manifest stays.
    platform::remove_file_quietly(part);
    return {};
}

}  // namespace

nlohmann::ordered_json backup_list_json(const BackupList& list) {
    auto backups = nlohmann::ordered_json::array();
    for (const Summary& summary : list.backups) backups.push_back(summary_to_json(summary));
    return nlohmann::ordered_json{{"backups", std::move(backups)}, {"incomplete", list.incomplete}};
}

// An entry with a foreign name or an unreadable manifest is counted as incomplete and does not
// fail the listing. Only errors of the folder itself, or too many entries, do.
Result<BackupList> list_backup_folder(const fs::path& folder, std::string_view instance) {
    BackupList list;
    std::size_t seen = 0;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return fail(error.message());
    for (const fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) return fail(error.message());
        // Counts each entry, usable or not. Were the limit 3, the third entry would pass and the
        // fourth would fail the whole listing.
        if (++seen > kMaxBackupEntries) return fail(kFolderOverLimitMessage);
        const std::string name = listing->path().filename().native();
        if (!is_valid_utf8(name) || !is_backup_id(name)) {
            ++list.incomplete;
            continue;
        }
        auto manifest = read_backup_manifest(listing->path(), instance, name);
        if (!manifest) {
            ++list.incomplete;
            continue;
        }
        list.backups.push_back(std::move(manifest->summary));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished; this check tells the two apart.
    if (error) return fail(error.message());
    // Newest first. Equal times fall back to the id, so the result does not depend on the order in
    // which the folder yields its entries.
    std::stable_sort(list.backups.begin(), list.backups.end(), [](const Summary& a, const Summary& b) {
        if (a.created_ms != b.created_ms) return a.created_ms > b.created_ms;
        return a.id > b.id;
    });
    return list;
}

Result<BackupList> list_world_backups(const fs::path& game_root, std::string_view id) {
    NOLT_TRY(const BackupLock lock, lock_backup_operation());
    NOLT_TRY(const auto folder, instance_backups_dir(game_root, id, false));
    // An instance without a backup folder has an empty list, which is not an error.
    if (!folder) return BackupList{};
    return list_backup_folder(*folder, id);
}

// Works in a fixed order: scan, copy, verify, publish. The manifest comes last, so a backup that
// stops half-way has none. An empty optional means that there was nothing to save.
Result<std::optional<Summary>> create_world_backup(const fs::path& game_root, std::string_view id) {
    NOLT_TRY(const download_queue::QueueHold hold, download_queue::QueueHold::take());
    NOLT_TRY(const BackupLock lock, lock_backup_operation());
    NOLT_TRY(const instance_store::Profile profile, instance_store::read_instance_profile(game_root, id));
    NOLT_TRY(const fs::path source, instance_store::instance_folder(game_root, id, "saves"));
    NOLT_TRY(const SavesScan scan, scan_world_saves(source));
    // Leaves before any folder is made. A tree holding only empty folders still counts as
    // something to back up.
    if (scan.files.empty() && scan.directories.empty()) return std::optional<Summary>();

    NOLT_TRY(const auto backups, instance_backups_dir(game_root, id, true));
    NOLT_TRY(const BackupList existing, list_backup_folder(*backups, id));
    // Incomplete entries count too, because the listing counts them. At the limit, one more folder
    // would make every later listing fail.
    if (existing.backups.size() + existing.incomplete >= kMaxBackupEntries) return fail(kBackupLimitMessage);

    // The five-byte prefix and the random part must together satisfy is_backup_id (37 bytes,
    // lower-case hex after the prefix), or the listing would count the new backup as incomplete.
    const std::string backup_id = "save-" + random_hex_id();
    const fs::path backup_folder = *backups / backup_id;
    NOLT_TRY_VOID(create_new_directory(backup_folder));
    NOLT_TRY_VOID(check_plain_directory_chain(backup_folder));
    const fs::path copy = backup_folder / kSavesFolderName;
    NOLT_TRY_VOID(create_new_directory(copy));
    // Folders come before files, because creating a file needs its parent to exist.
    NOLT_TRY_VOID(create_new_directories(copy, scan.directories));

    Manifest manifest;
    manifest.instance = std::string(id);
    manifest.directories = scan.directories;
    manifest.files.reserve(scan.files.size());
    for (const auto& [path, stamp] : scan.files) {
        NOLT_TRY(Entry entry, copy_scanned_file(source, copy, path, stamp));
        manifest.files.push_back(std::move(entry));
    }
    NOLT_TRY(const std::uint64_t created_ms, now_ms());
    manifest.summary = Summary{backup_id, created_ms, profile.version, profile.loader, manifest.files.size(), scan.bytes};

    // The copy and the source are both held against the one manifest. The second scan then has to
    // equal the first, which covers changes made to the tree after its files were copied.
    NOLT_TRY_VOID(check_backup_content(copy, manifest));
    NOLT_TRY_VOID(check_backup_content(source, manifest));
    NOLT_TRY(const SavesScan again, scan_world_saves(source));
    if (again != scan) return fail(files_changed_error());

    const std::string bytes = manifest_to_json(manifest);
    // Checked before publishing, so an oversized manifest is never written to the backup folder.
    if (bytes.size() > kMaxManifestBytes) return fail(kManifestTooLargeMessage);
    NOLT_TRY_VOID(publish_manifest(backup_folder, bytes));
    return std::optional(manifest.summary);
}

}  // namespace nolt::world_backup
