// The game-file install at the asset-object cap, in process against the fake
// Mojang hosts. It writes 50,000 files: a scale test, run by the dev pass
// and left out of the sanitizer pass.
#include "downloader/flags.hpp"
#include "downloader/install.hpp"
#include "downloader/install_status.hpp"
#include "downloader/plan.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::downloader {
namespace {

using fakeworld::FakeWorld;
using fakeworld::MojangWorld;
using nolt::testing::read_file;
namespace fs = std::filesystem;

std::size_t temporaries(const fs::path& root) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        n += e.path().filename().string().find(".nolt-part-") != std::string::npos ? 1 : 0;
    }
    return n;
}

// A release at the asset-object cap installs whole; the second run only
// verifies. Guards the per-file costs of the plan, workers and status.
TEST(InstallAtTheCap, AllAssetObjectsOfAFullIndexInstallThenVerify) {
    FakeWorld world;
    world.use_for_transport();
    fakeworld::MojangSpec spec;
    spec.assets = kMaxAssetObjects;
    spec.asset_min_bytes = 8;  // from 8 bytes on every object has bytes (and a hash) of its own
    spec.asset_max_bytes = 64;
    MojangWorld mojang(spec);
    mojang.serve(world);
    const fs::path root = world.folder() / "root";
    auto run = [&] {
        EXPECT_FALSE(vanilla_running_flag().exchange(true));
        begin_vanilla_status(root, spec.version);
        run_vanilla_install(root, spec.version);
        return vanilla_status_snapshot(root);
    };
    const InstallStatus first = run();
    ASSERT_EQ(first.state, "done") << first.message;
    EXPECT_EQ(first.files_total, mojang.files().size());
    EXPECT_GE(first.files_total, kMaxAssetObjects);
    EXPECT_EQ(first.files_done, first.files_total);
    EXPECT_EQ(first.bytes_done, mojang.total_bytes());
    for (const auto& f : mojang.files()) ASSERT_EQ(read_file(root / f.path), *f.bytes) << f.path;
    EXPECT_EQ(temporaries(root), 0u);

    world.clear_requests();
    const InstallStatus second = run();
    EXPECT_EQ(second.state, "done") << second.message;
    EXPECT_EQ(second.files_done, second.files_total);
    EXPECT_EQ(second.downloaded, 0u);
    EXPECT_EQ(world.requests().size(), 3u);  // manifest, version document and asset index
}

}  // namespace
}  // namespace nolt::downloader
