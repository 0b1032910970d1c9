/*
 * Walks a folder tree and returns either a complete record of it or the first error, never a
 * partial result. A stack holds the relative paths of folders still to be listed; each entry found
 * is checked by name, path and kind before it is recorded. Folders and files end up in byte order
 * whatever order the file system lists them in, so two scans of an unchanged tree compare equal.
 */
#include "world_backup/saves_scan.hpp"

#include "core/text.hpp"
#include "platform/entry_stat.hpp"
#include "world_backup/path_rules.hpp"

#include <algorithm>
#include <system_error>

namespace nolt::world_backup {
namespace fs = std::filesystem;

Result<SavesScan> scan_world_saves(const fs::path& folder) {
    NOLT_TRY_VOID(check_plain_directory_chain(folder));
    SavesScan scan;
    // The empty path stands for `folder` itself, which is listed but not recorded.
    std::vector<std::string> stack{std::string()};
    while (!stack.empty()) {
        const std::string parent = std::move(stack.back());
        stack.pop_back();
        fs::path here = folder;
        if (!parent.empty()) {
            NOLT_TRY(here, join_backup_path(folder, parent));
        }
        // Checked again for each folder taken off the stack, since it may have been replaced by a
        // link after its parent was listed.
        NOLT_TRY_VOID(check_plain_directory_chain(here));
        std::error_code error;
        fs::directory_iterator listing(here, error);
        if (error) return fail(error.message());
        for (const fs::directory_iterator end; listing != end; listing.increment(error)) {
            if (error) return fail(error.message());
            // Folders and files share one limit. The test runs before the entry is added, so a
            // tree of exactly kMaxEntries passes and one more fails.
            if (scan.directories.size() + scan.files.size() >= kMaxEntries) return fail(kTooManyEntriesMessage);
            const std::string name = listing->path().filename().native();
            if (!is_valid_utf8(name)) return fail(kBadFileNameMessage);
            std::string rel = parent.empty() ? name : parent + "/" + name;
            if (!is_valid_name_segment(name) || !is_valid_backup_path(rel)) return fail(kBadSavesPathMessage);
            const auto stat = platform::entry_stat(listing->path());
            if (!stat) return fail(stat.error().text());
            switch (stat->kind) {
                case platform::EntryKind::link:
                    return fail(kLinkInSavesMessage);
                case platform::EntryKind::other:
                    return fail(kSpecialFileMessage);
                case platform::EntryKind::directory:
                    scan.directories.push_back(rel);
                    stack.push_back(std::move(rel));
                    break;
                case platform::EntryKind::regular_file:
                    // Unsigned addition wraps: with 5 bytes so far and a size of 2^64 - 3 the sum
                    // is 2, which is below 5. Without this test such a total would slip under the
                    // size limit.
                    if (scan.bytes + stat->size < scan.bytes) return fail(kSizeOverflowMessage);
                    scan.bytes += stat->size;
                    if (scan.bytes > kMaxBackupBytes) return fail(kTooLargeMessage);
                    scan.files.emplace(std::move(rel),
                                       FileStamp{stat->size, stat->modified_seconds, stat->modified_nanoseconds});
                    break;
            }
        }
        // An iterator that fails to advance becomes the end iterator and leaves the loop, so the
        // error has to be looked at here too; otherwise a half-read folder would pass as complete.
        if (error) return fail(error.message());
    }
    std::sort(scan.directories.begin(), scan.directories.end());
    return scan;
}

}  // namespace nolt::world_backup
