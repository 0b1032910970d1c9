/*
 * Turns a checked relative path into a location under a root, opening each folder relative to the
 * handle of the one above. Three routes share the text check: a one-off join that makes missing
 * folders, a table that keeps folders open between joins, and a resolver that creates nothing. In
 * the table, join looks a folder up under a shared lock and on a miss calls walk under the unique
 * lock; walk recurses up to the root or the nearest held folder and stores each level it opens.
 */
#include "core/safe_path.hpp"

#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "platform/file_system.hpp"

#include <optional>
#include <vector>

namespace nolt {
namespace {

constexpr const char* kBadFilePathMessage = "Odrzucono nieprawidłową ścieżkę pliku.";
constexpr const char* kBadPathMessage = "Odrzucono nieprawidłową ścieżkę.";
constexpr const char* kBadInstallFolderMessage = "Nieprawidłowy katalog lub dowiązanie w instalacji.";

using platform::EntryType;
using platform::Fd;
using platform::FsError;

bool is_safe_relative_path(std::string_view relative) {
    return relative.size() <= kMaxRelativePathBytes && !any_bad_segment(relative);
}

// The text check has already refused empty pieces, so callers get at least one usable name and may
// take back() freely.
std::vector<std::string_view> pieces_of(std::string_view relative) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = relative.find('/');
        pieces.push_back(relative.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        relative.remove_prefix(at + 1);
    }
}

// Steps one level down from `dir` into the plain folder `name`, making it when
// it is missing. A folder made by someone else in between is accepted only if
// it is a plain directory.
Result<Fd> enter_or_make(const Fd& dir, const std::filesystem::path& name) {
    auto type = platform::entry_type(&dir, name);
    if (!type) return fail(type.error().text());
    if (*type == EntryType::absent) {
        auto made = platform::make_directory(&dir, name);
        if (!made) return fail(made.error().text());
    } else if (*type != EntryType::directory) {
        return fail(kNotPlainDirectoryMessage);
    }
    // Opened in both cases, whether found or just made; this handle, not the earlier type answer,
    // is what the next level builds on.
    auto opened = platform::open_directory(&dir, name);
    if (!opened) {
        if (opened.error().kind == FsError::Kind::system) return fail(opened.error().text());
        return fail(kNotPlainDirectoryMessage);
    }
    return std::move(*opened);
}

}  // namespace

Result<std::filesystem::path> join_safe_relative_path(const std::filesystem::path& root, std::string_view relative) {
    if (!is_safe_relative_path(relative)) return fail(kBadFilePathMessage);
    NOLT_TRY_VOID(ensure_plain_directory(root));
    auto opened_root = platform::open_directory(nullptr, root);
    if (!opened_root) {
        if (opened_root.error().kind == FsError::Kind::system) return fail(opened_root.error().text());
        return fail(kNotPlainDirectoryMessage);
    }
    Fd dir = std::move(*opened_root);
    const std::vector<std::string_view> pieces = pieces_of(relative);
    std::filesystem::path target = root;
    // The last piece is left out because it names the target: "a/b/c.jar" enters a and b, then
    // c.jar is only examined.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::filesystem::path name(pieces[i]);
        NOLT_TRY(Fd next, enter_or_make(dir, name));
        dir = std::move(next);
        target /= name;
    }
    const std::filesystem::path last(pieces.back());
    auto type = platform::entry_type(&dir, last);
    if (!type) return fail(type.error().text());
    if (*type != EntryType::absent && *type != EntryType::regular_file) return fail(kSpecialEntryMessage);
    return target / last;
}

Result<std::shared_ptr<const Fd>> HeldFolders::walk(std::string_view relative_folder) {
    // For the folder join asked for, this repeats its lookup, because another thread may have
    // walked it between the shared and the unique lock. For parents it ends the recursion early.
    if (auto found = held_.find(relative_folder); found != held_.end()) return found->second;
    std::shared_ptr<const Fd> opened;
    if (relative_folder.empty()) {
        NOLT_TRY_VOID(ensure_plain_directory(root_));
        auto root = platform::open_directory(nullptr, root_);
        if (!root) {
            if (root.error().kind == FsError::Kind::system) return fail(root.error().text());
            return fail(kNotPlainDirectoryMessage);
        }
        opened = std::make_shared<const Fd>(std::move(*root));
    } else {
        const std::size_t slash = relative_folder.rfind('/');
        const std::string_view parent_folder =
            slash == std::string_view::npos ? std::string_view() : relative_folder.substr(0, slash);
        const std::string_view name = relative_folder.substr(slash == std::string_view::npos ? 0 : slash + 1);
        // The recursion shortens the path until it is empty or held, so with nothing held "a/b"
        // stores the root, then "a", then "a/b".
        NOLT_TRY(const std::shared_ptr<const Fd> parent, walk(parent_folder));
        NOLT_TRY(Fd next, enter_or_make(*parent, std::filesystem::path(name)));
        opened = std::make_shared<const Fd>(std::move(next));
    }
    // Clearing drops only the table's own references; targets already handed out keep their folder
    // open through the shared pointer. Parents stored a moment ago may go too, which costs a new
    // walk later but does not affect the folder opened here.
    if (held_.size() >= kMaxHeld) held_.clear();
    held_.emplace(std::string(relative_folder), opened);
    return opened;
}

Result<HeldTarget> HeldFolders::join(std::string_view relative) {
    if (!is_safe_relative_path(relative)) return fail(kBadFilePathMessage);
    const std::size_t slash = relative.rfind('/');
    HeldTarget target;
    target.name = std::string(relative.substr(slash == std::string_view::npos ? 0 : slash + 1));
    target.path = root_ / relative;
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    bool used = false;
    {
        std::shared_lock lock(mutex_);
        if (auto found = held_.find(folder); found != held_.end()) target.folder = found->second;
        // Read under the shared lock so that joins into a held folder already marked as used never
        // need the unique one.
        used = used_.contains(folder);
    }
    if (!target.folder) {
        std::unique_lock lock(mutex_);
        NOLT_TRY(target.folder, walk(folder));
    }
    // Runs without the mutex. A failure returns before the folder is marked as used, so a later
    // join that succeeds there can still be the first.
    NOLT_TRY_VOID(check_plain_file_or_absent(*target.folder, target.name));
    if (!used) {
        std::unique_lock lock(mutex_);
        // Several threads may have seen the folder as unused; emplace reports true only to the one
        // that inserts it.
        target.first_in_folder = used_.emplace(folder).second;
    }
    return target;
}

Result<std::filesystem::path> resolve_safe_relative_path(const std::filesystem::path& root,
                                                         std::string_view relative) {
    if (!is_safe_relative_path(relative)) return fail(kBadPathMessage);
    // Each level is opened below the one before, never through a link; once a
    // level is missing, every deeper level is missing too.
    std::optional<Fd> dir;
    // An absent root is no error: dir stays empty and the path is still built from its text.
    auto opened = platform::open_directory(nullptr, root);
    if (opened) {
        dir = std::move(*opened);
    } else if (opened.error().kind == FsError::Kind::wrong_type) {
        return fail(kBadInstallFolderMessage);
    } else if (opened.error().kind != FsError::Kind::absent) {
        return fail(opened.error().text());
    }
    const std::vector<std::string_view> pieces = pieces_of(relative);
    std::filesystem::path target = root;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::filesystem::path name(pieces[i]);
        if (dir && i + 1 < pieces.size()) {
            auto next = platform::open_directory(&*dir, name);
            if (next) {
                dir = std::move(*next);
            } else if (next.error().kind == FsError::Kind::absent) {
                // With dir empty, the remaining rounds open nothing and only append names.
                dir.reset();
            } else if (next.error().kind == FsError::Kind::wrong_type) {
                return fail(kBadInstallFolderMessage);
            } else {
                return fail(next.error().text());
            }
        }
        target /= name;
    }
    return target;
}

}  // namespace nolt
