// The world-backup operations behind the commands: list, create, verify,
// recover as a new instance, and show the backups folder.
#pragma once
#include "core/result.hpp"
#include "instance_store/profile.hpp"
#include "world_backup/manifest.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace nolt::world_backup {

inline constexpr const char* kBadBackupIdMessage = "Nieprawidłowy identyfikator kopii.";
inline constexpr const char* kNoBackupsMessage = "Nie ma kopii.";
inline constexpr const char* kFolderOverLimitMessage =
    "Osiągnięto limit 100 wpisów w katalogu kopii. Przenieś starsze kopie na inny dysk.";
inline constexpr const char* kBackupLimitMessage = "Limit 100 kopii. Przenieś starsze kopie na inny dysk.";
inline constexpr const char* kClockBeforeEpochMessage = "second time provided was later than self";
inline constexpr const char* kRecoveryChangedMessage = "Kopia zmieniła się podczas odzyskiwania.";

inline constexpr std::size_t kMaxBackupEntries = 100;

struct BackupList {
    std::vector<Summary> backups;  // newest first, then the larger id first
    std::uint64_t incomplete = 0;  // entries that are not valid backups
};

nlohmann::ordered_json backup_list_json(const BackupList& list);

// The valid backups in an instance's backups folder and the count of the rest.
Result<BackupList> list_backup_folder(const std::filesystem::path& folder, std::string_view instance);
Result<BackupList> list_world_backups(const std::filesystem::path& game_root, std::string_view id);
// A verified copy of the instance's `saves` under a new backup id; none when
// `saves` is empty.
Result<std::optional<Summary>> create_world_backup(const std::filesystem::path& game_root, std::string_view id);
// Reads the backup's manifest and proves its files against it.
Result<Summary> verify_world_backup(const std::filesystem::path& game_root, std::string_view id,
                                    std::string_view backup);
// A new instance "recovery-<hex>" whose `saves` is a verified copy of the backup.
Result<instance_store::Profile> recover_world_backup(const std::filesystem::path& game_root, std::string_view id,
                                                     std::string_view backup);
// Makes the instance's backups folder when missing and hands it to `opener`.
Result<void> open_backup_folder(const std::filesystem::path& game_root, std::string_view id,
                                const std::filesystem::path& opener);

}  // namespace nolt::world_backup
