/*
 * Maps instance ids to folders under the game root and reads and writes the profile file kept in
 * each. Lookups go from a validated id to a path, then check every level on disk before the path
 * is used. An instance counts as prepared once its profile file exists, which is why storing
 * creates the folders first and writes that file last. Stores are serialised by one process-wide
 * lock; reads don't take it.
 */
#include "instance_store/store.hpp"

#include "core/atomic_write.hpp"
#include "core/bounded_read.hpp"
#include "core/guarded.hpp"
#include "core/plain_files.hpp"
#include "core/safe_path.hpp"

#include <array>
#include <system_error>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 7> kSubFolders = {"mods",   "resourcepacks", "shaderpacks", "saves",
                                                     "logs",   "config",        "screenshots"};
// These are the sub-folders above plus "instance" for the folder itself. A new sub-folder must be
// added to both lists to be reachable by kind.
constexpr std::array<std::string_view, 8> kFolderKinds = {"instance", "mods",        "saves",         "logs",
                                                          "config",   "screenshots", "resourcepacks", "shaderpacks"};

// The instance-store lock: held by a store from validation to write.
struct StoreLock {};

bool is_folder_kind(std::string_view kind) {
    for (std::string_view known : kFolderKinds) {
        if (kind == known) return true;
    }
    return false;
}

// Differing sizes settle the answer without reading the file.
Result<bool> same_bytes(const fs::path& target, const std::string& text) {
    std::error_code error;
    const auto size = fs::file_size(target, error);
    if (error) return fail(error.message());
    if (size != text.size()) return false;
    NOLT_TRY(const std::string stored, read_capped_file(target, size));
    return stored == text;
}

}  // namespace

// Builds the path without touching the disk. The id check keeps the result a direct child of
// "instances".
Result<fs::path> instance_dir(const fs::path& game_root, std::string_view id) {
    if (!is_valid_instance_id(id)) return fail(kBadInstanceIdMessage);
    return game_root / "instances" / fs::path(std::string(id));
}

Result<bool> check_instance_dir_or_absent(const fs::path& path) {
    std::error_code error;
    // `symlink_status` doesn't follow links, so a link to a directory is refused as not being one.
    const auto status = fs::symlink_status(path, error);
    // Tested before `error`, because a missing path may set the error code as well.
    if (status.type() == fs::file_type::not_found) return false;
    if (error) return fail(error.message());
    if (status.type() != fs::file_type::directory) return fail(kBadInstanceDirMessage);
    return true;
}

Result<std::optional<fs::path>> find_instance_dir(const fs::path& game_root, std::string_view id) {
    NOLT_TRY(const fs::path folder, instance_dir(game_root, id));
    // Levels are checked from the top down, so a link at any of them is caught. The first missing
    // level ends the search with an empty optional, which callers can tell apart from a failure.
    for (const fs::path& level : {game_root, game_root / "instances", folder}) {
        NOLT_TRY(const bool present, check_instance_dir_or_absent(level));
        if (!present) return std::optional<fs::path>();
    }
    return std::optional<fs::path>(folder);
}

Result<fs::path> instance_folder(const fs::path& game_root, std::string_view id, std::string_view kind) {
    NOLT_TRY(const auto folder, find_instance_dir(game_root, id));
    if (!folder) return fail(kPrepareFirstMessage);
    NOLT_TRY(const bool stored, check_plain_file_or_absent(*folder / kInstanceFileName));
    if (!stored) return fail(kPrepareFirstMessage);
    // The kind is matched against the fixed list before it joins the path, so text such as ".."
    // can't lead out of the folder.
    if (!is_folder_kind(kind)) return fail(kUnsupportedFolderMessage);
    const fs::path wanted = kind == "instance" ? *folder : *folder / std::string(kind);
    NOLT_TRY(const bool present, check_instance_dir_or_absent(wanted));
    if (!present) return fail(kFolderMissingMessage);
    return wanted;
}

Result<Profile> read_instance_profile(const fs::path& game_root, std::string_view id) {
    NOLT_TRY(const fs::path folder, instance_folder(game_root, id, "instance"));
    const fs::path file = folder / kInstanceFileName;
    // Checked again because the file may have gone since `instance_folder` saw it.
    NOLT_TRY(const bool present, check_plain_file_or_absent(file));
    if (!present) return fail(kBadInstanceFileMessage);
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) return fail(error.message());
    if (size > kMaxInstanceFileBytes) return fail(kBadInstanceFileMessage);
    // Read under the same cap, so a file that grew since is still refused.
    auto bytes = read_capped_file(file, kMaxInstanceFileBytes);
    if (!bytes) return fail(size > kMaxInstanceFileBytes ? kBadInstanceFileMessage : bytes.error());
    NOLT_TRY(Profile profile, parse_profile(*bytes));
    NOLT_TRY_VOID(validate_profile(profile));
    // The file must name the folder it lies in: folder "abc" holding a profile with id "xyz" is
    // refused.
    if (profile.id != id) return fail(kIdMismatchMessage);
    return profile;
}

Result<void> store_instance(const fs::path& game_root, const Profile& profile) {
    // Held until return, so two stores can't interleave between the comparison and the write.
    NOLT_TRY(auto lock, process_wide<StoreLock>().lock(kPoisonedLockMessage));
    // Validation precedes the first directory call, so a bad profile creates nothing.
    NOLT_TRY_VOID(validate_profile(profile));
    NOLT_TRY_VOID(ensure_plain_directory(game_root));
    NOLT_TRY_VOID(ensure_plain_directory(game_root / "instances"));
    NOLT_TRY(const fs::path folder, instance_dir(game_root, profile.id));
    NOLT_TRY_VOID(ensure_plain_directory(folder));
    // A failure here returns before the profile file is written, so a new instance still counts as
    // unprepared.
    for (const char* sub : kSubFolders) NOLT_TRY_VOID(ensure_plain_directory(folder / sub));
    NOLT_TRY(const fs::path target, join_safe_relative_path(folder, kInstanceFileName));
    const std::string text = profile_to_pretty_json(profile);
    NOLT_TRY(const bool present, check_plain_file_or_absent(target));
    if (present) {
        NOLT_TRY(const bool unchanged, same_bytes(target, text));
        // An identical profile leaves the file unwritten, though the folders above have still been
        // ensured.
        if (unchanged) return {};
    }
    return write_file_atomically(target, text);
}

}  // namespace nolt::instance_store
