/*
 * Resolves an instance folder and passes it to a desktop opener once the opener's path has been
 * checked.
 */
#include "instance_store/open_folder.hpp"

#include "instance_store/store.hpp"
#include "platform/desktop_open.hpp"

#include <system_error>

namespace nolt::instance_store {

namespace fs = std::filesystem;

Result<void> open_instance_folder(const fs::path& game_root, std::string_view id, std::string_view kind,
                                  const fs::path& opener) {
    NOLT_TRY(const fs::path folder, instance_folder(game_root, id, kind));
    return open_folder_with(folder, opener);
}

Result<void> open_folder_with(const fs::path& folder, const fs::path& opener) {
    std::error_code error;
    // The parent folder is tested first so that each fault gets its own message. With the `error`
    // argument a file-system failure reads as false instead of throwing.
    if (!opener.is_absolute() || !fs::is_directory(opener.parent_path(), error)) return fail(kOpenerFolderMissingMessage);
    if (!fs::is_regular_file(opener, error)) return fail(kOpenerMissingMessage);
    return platform::open_with_desktop(folder.string(), opener);
}

}  // namespace nolt::instance_store
