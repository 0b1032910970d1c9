#include "platform/data_folder.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

constexpr const char* kUnknownPath = "unknown path";

const char* non_empty(const char* value) { return (value && *value) ? value : nullptr; }

// The home folder: $HOME, else the password database.
const char* home_folder() {
    if (const char* home = non_empty(std::getenv("HOME"))) return home;
    if (const passwd* entry = getpwuid(getuid())) return non_empty(entry->pw_dir);
    return nullptr;
}

}  // namespace

Result<std::filesystem::path> local_data_folder() {
    // A relative $XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = non_empty(std::getenv("XDG_DATA_HOME")); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    const char* home = home_folder();
    if (!home || home[0] != '/') return fail(kUnknownPath);
    return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace nolt::platform
