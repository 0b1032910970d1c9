/*
 * Checks the naming, cleanup and final move of a working folder, using real directories under a
 * scratch folder. The staging objects live in inner blocks, so leaving a block runs the destructor
 * and the assertions after it see what is left on disk. Cleanup must not pass through symbolic
 * links, and a move must refuse an occupied target without giving up the staged folder.
 */
#include "pack_install/staging.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace nolt::pack_install {
namespace {

namespace fs = std::filesystem;

TEST(StagingFolder, NameCarriesTheProcessAndTheTime) {
    EXPECT_EQ(staging_folder_name(4321, 1700000000123456789ull), "pack-stage-4321-1700000000123456789");
}

TEST(StagingFolder, RemovedWithItsContentButNothingItLinksTo) {
    testing::TempFolder scratch;
    const fs::path outside = scratch.write("outside/keep.txt", "keep");
    // Declared outside the block because the path must outlive the staging object whose cleanup is
    // checked.
    fs::path made;
    {
        auto staging = StagingFolder::create(scratch.path());
        ASSERT_TRUE(staging) << staging.error();
        made = staging->path();
        EXPECT_TRUE(made.filename().string().starts_with("pack-stage-" + std::to_string(::getpid()) + "-"));
        fs::create_directories(made / "config" / "deep");
        std::ofstream(made / "config" / "deep" / "a.toml") << "a";
        fs::create_directory_symlink(outside.parent_path(), made / "config" / "link");
        fs::create_symlink(outside, made / "file-link");
    }
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_EQ(testing::read_file(outside), "keep");
}

TEST(StagingFolder, MovesIntoPlaceOnlyWhileNothingIsThere) {
    testing::TempFolder scratch;
    fs::path made;
    {
        auto staging = StagingFolder::create(scratch.path());
        ASSERT_TRUE(staging) << staging.error();
        made = staging->path();
        // An empty folder that appeared at the target is not replaced.
        fs::create_directory(scratch / "target");
        const auto refused = staging->move_into_place(scratch / "target");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), kTargetInstanceExistsMessage);
        // The refused move leaves the folder with the staging object, whose destructor then
        // removes it at the end of the block.
        EXPECT_TRUE(fs::is_directory(made));
    }
    EXPECT_FALSE(fs::exists(made));
    {
        auto staging = StagingFolder::create(scratch.path());
        ASSERT_TRUE(staging) << staging.error();
        std::ofstream(staging->path() / "instance.json") << "{}";
        ASSERT_TRUE(staging->move_into_place(scratch / "placed"));
    }
    // After a successful move the destructor must leave the moved content alone.
    EXPECT_EQ(testing::read_file(scratch / "placed" / "instance.json"), "{}");
    EXPECT_EQ(scratch.listing(), "placed target");
}

TEST(StagingFolder, EntryIsThereCountsLinksAndFiles) {
    testing::TempFolder scratch;
    EXPECT_FALSE(entry_is_there(scratch / "none"));
    scratch.write("file", "x");
    EXPECT_TRUE(entry_is_there(scratch / "file"));
    fs::create_symlink(scratch / "nowhere", scratch / "dangling");
    // A plain fs::exists would follow the link and report nothing here.
    EXPECT_TRUE(entry_is_there(scratch / "dangling"));
}

}  // namespace
}  // namespace nolt::pack_install
