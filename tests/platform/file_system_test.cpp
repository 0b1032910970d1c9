/*
 * Checks, on real files, that deleting a tree stops at symbolic links and that a rename refuses a
 * target that already exists. Both tests build their folders in a scratch folder and then look at
 * what survived as well as at what is gone.
 */
#include "platform/file_system.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace nolt::platform {
namespace {

namespace fs = std::filesystem;

TEST(RemoveTree, RemovesEverythingInsideAndFollowsNoLink) {
    testing::TempFolder scratch;
    // A sibling of the tree, so a removal can reach it only by following one of the links below.
    const fs::path outside = scratch.path() / "outside";
    fs::create_directories(outside / "kept");
    std::ofstream(outside / "kept" / "file.txt") << "keep me";

    const fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "a" / "b" / "c");
    std::ofstream(tree / "a" / "b" / "c" / "deep.txt") << "x";
    std::ofstream(tree / "top.txt") << "y";
    fs::create_directory_symlink(outside, tree / "a" / "link-to-folder");
    fs::create_symlink(outside / "kept" / "file.txt", tree / "link-to-file");
    // A check that follows links would take this one for absent and skip it, and its parent folder
    // could then not be removed.
    fs::create_symlink(scratch.path() / "nowhere", tree / "a" / "b" / "dangling");

    remove_tree_quietly(tree);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "kept" / "file.txt"));

    // A link given as the tree itself is removed, not entered.
    fs::create_directory_symlink(outside, scratch.path() / "tree-link");
    remove_tree_quietly(scratch.path() / "tree-link");
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / "tree-link")));
    EXPECT_TRUE(fs::exists(outside / "kept" / "file.txt"));

    // Nothing is returned to compare: the test passes if removing an absent path does not throw.
    remove_tree_quietly(scratch.path() / "absent");
}

TEST(RenameNoReplace, MovesAFolderOnlyWhileNothingIsThere) {
    testing::TempFolder scratch;
    fs::create_directories(scratch.path() / "stage" / "mods");
    fs::create_directories(scratch.path() / "empty-target");
    // A plain rename would replace the empty folder.
    const auto refused = rename_no_replace(scratch.path() / "stage", scratch.path() / "empty-target");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, FsError::Kind::exists);
    // A refusal must leave the source whole, because the same folder is moved again below.
    EXPECT_TRUE(fs::exists(scratch.path() / "stage" / "mods"));
    ASSERT_TRUE(rename_no_replace(scratch.path() / "stage", scratch.path() / "target"));
    EXPECT_TRUE(fs::exists(scratch.path() / "target" / "mods"));
}

}  // namespace
}  // namespace nolt::platform
