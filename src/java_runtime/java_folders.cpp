/*
 * Turns a Java major into its folder and a folder name back into a major.
 */
#include "java_runtime/java_folders.hpp"

#include "core/app_paths.hpp"
#include "java_runtime/messages.hpp"

#include <string>

namespace nolt::java_runtime {

Result<std::filesystem::path> java_base_dir() {
    NOLT_TRY(const std::filesystem::path app, app_local_data_dir());
    return app / "runtime" / "java-21";
}

Result<std::filesystem::path> java_dir_for_major(const std::filesystem::path& base_dir, std::string_view major) {
    if (major.empty() || major == "21") return base_dir;
    // Swaps the last name of the base: ".../java-21" with "17" gives ".../java-17". The base must
    // not end in a separator, or parent_path would drop only that and the result would land inside
    // the base.
    if (major == "8" || major == "17") return base_dir.parent_path() / ("java-" + std::string(major));
    return fail(kUnsupportedJavaMajor);
}

int java_major_from_dir(const std::filesystem::path& java_dir) {
    // A trailing separator leaves an empty last name; that counts as none.
    const std::string name = java_dir.filename().native();
    if (name == "java-8") return 8;
    if (name == "java-17") return 17;
    return 21;
}

}  // namespace nolt::java_runtime
