// Test support for the Java runtime: a fake outside world with Temurin
// releases, a data folder of the test's own, and runtimes laid out on disk.
#pragma once
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/fake_world.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/receipt.hpp"
#include "support/temp_folder.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace nolt::java_runtime::testing {

// Puts the Java state record and both flags back to their initial values.
void reset_java_state();

// The fake world publishing packages of `target`, a fresh data folder in it,
// and a clean Java state.
class JavaWorld {
public:
    explicit JavaWorld(const platform::TargetSystem& target = platform::game_target_system());
    ~JavaWorld();

    fakeworld::FakeWorld world;
    fakeworld::AdoptiumWorld adoptium;

    std::filesystem::path data_dir() const { return world.folder() / "data"; }
    std::filesystem::path java_dir(int major) const;
};

// Writes the release's folders and regular files (below its root folder) into
// `java_dir/folder` as an install would, and returns the matching receipt.
Receipt lay_out_runtime(const fakeworld::TemurinRelease& release, const std::filesystem::path& java_dir,
                        const std::string& folder);

// Runs one Java job body for `target` on this thread as the queue would:
// running flag taken, cancel cleared, "preparing" written.
JavaStatus run_job(const std::filesystem::path& java_dir, bool install,
                   const platform::TargetSystem& target = platform::game_target_system());

// Runtime folders of a Java folder (its entries other than installed.json).
std::vector<std::string> folder_names(const std::filesystem::path& dir);

}  // namespace nolt::java_runtime::testing
