#include "core/app_paths.hpp"

#include "platform/data_folder.hpp"

#ifdef NOLT_TEST_HOOKS
#include "core/settings.hpp"
#endif

namespace nolt {
namespace {

Result<std::filesystem::path> local_data_folder() {
#ifdef NOLT_TEST_HOOKS
    // Tests and the harness keep every run in a folder of their own.
    if (const std::string dir = settings().local_data_dir; !dir.empty()) return std::filesystem::path(dir);
#endif
    return platform::local_data_folder();
}

}  // namespace

Result<std::filesystem::path> app_local_data_dir() {
    NOLT_TRY(const std::filesystem::path base, local_data_folder());
    return base / kAppIdentifier;
}

Result<std::filesystem::path> game_root_dir() {
    NOLT_TRY(const std::filesystem::path app, app_local_data_dir());
    return app / "minecraft";
}

}  // namespace nolt
