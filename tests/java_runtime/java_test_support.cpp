/*
 * Prepares and resets what the Java runtime tests share: the process-wide state record and flags,
 * the settings that point at a temporary data folder, and runtimes written to disk with a matching
 * receipt. Building a JavaWorld connects the fake world to the transport and redirects the
 * settings, then resets the state. run_job carries out an operation on the calling thread and
 * returns the snapshot of its folder.
 */
#include "java_test_support.hpp"

#include "core/digest.hpp"
#include "core/settings.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_operation.hpp"
#include "java_runtime/java_version_test.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace nolt::java_runtime::testing {

void reset_java_state() {
    // Lifted first, because update_java_state skips its change while the record is poisoned.
    java_state().set_poisoned_for_tests(false);
    update_java_state([](JavaStatus& s) { s = JavaStatus{}; });
    java_running_flag() = false;
    java_cancel_flag() = false;
    set_java_test_time_limit_for_tests(std::chrono::milliseconds(0));
}

JavaWorld::JavaWorld(const platform::TargetSystem& target) : adoptium(world, target) {
    world.use_for_transport();
    Settings s = settings();
    s.local_data_dir = data_dir().string();
    replace_settings(s);
    std::filesystem::create_directories(data_dir());
    reset_java_state();
}

JavaWorld::~JavaWorld() { reset_java_state(); }

std::filesystem::path JavaWorld::java_dir(int major) const {
    const std::filesystem::path base = *java_base_dir();
    // 21 is passed as empty text, which selects the base folder. A major without a folder, such as
    // 11, must not be passed, since the result is dereferenced unchecked.
    return *java_dir_for_major(base, major == 21 ? "" : std::to_string(major));
}

Receipt lay_out_runtime(const fakeworld::TemurinRelease& release, const std::filesystem::path& java_dir,
                        const std::string& folder) {
    // The archive digest is a filler of the right form; the file digests below are computed from
    // the data.
    Receipt receipt{release.release_name, release.openjdk_version, std::string(64, 'a'), folder, {}};
    const std::filesystem::path runtime = java_dir / folder;
    std::filesystem::create_directories(runtime);
    const std::string root = release.root() + "/";
    for (const auto& e : release.entries) {
        // Skips entries outside the root, the root folder's own entry and links, so the receipt
        // lists regular files only.
        if (!e.name.starts_with(root) || e.name == root || e.link_target) continue;
        const std::string relative = e.name.substr(root.size());
        if (relative.ends_with('/')) {
            std::filesystem::create_directories(runtime / relative);
            continue;
        }
        nolt::testing::write_file(runtime / relative, e.data);
        // Any execute bit is enough: 0744 & 0111 gives 0100 and the file becomes 0755, while 0644
        // & 0111 gives 0.
        if (e.unix_mode && (*e.unix_mode & 0111)) ::chmod((runtime / relative).c_str(), 0755);
        receipt.files.push_back({relative, sha256_hex(e.data), e.data.size()});
    }
    return receipt;
}

JavaStatus run_job(const std::filesystem::path& java_dir, bool install, const platform::TargetSystem& target) {
    java_running_flag() = true;
    java_cancel_flag() = false;
    update_java_state([&](JavaStatus& s) {
        s = JavaStatus{};
        s.state = "preparing";
        s.root = java_dir.string();
    });
    run_java_operation(java_dir, install, target);
    return java_status_snapshot(java_dir);
}

std::vector<std::string> folder_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed, a folder that does not exist gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().filename() != kReceiptFileName) names.push_back(e.path().filename().string());
    }
    // Directory iteration has no set order, so tests can compare the list only once it is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace nolt::java_runtime::testing
