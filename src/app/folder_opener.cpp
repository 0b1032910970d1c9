/*
 * Returns the platform's default opener unless the test hooks are compiled in and their setting is
 * not empty.
 */
#include "app/folder_opener.hpp"

#include "core/settings.hpp"
#include "platform/desktop_open.hpp"

namespace nolt::app {

std::filesystem::path folder_opener() {
#ifdef NOLT_TEST_HOOKS
    if (const auto chosen = settings().desktop_opener; !chosen.empty()) return chosen;
#endif
    return platform::default_desktop_opener();
}

}  // namespace nolt::app
