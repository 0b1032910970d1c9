/*
 * Checks open_instance_folder with a small shell script in place of the desktop's opener. The
 * script writes down the arguments it gets, so a case can tell which folder was handed over, or
 * that nothing was started at all. The remaining cases cover the messages for an opener that is
 * absent or cannot run.
 */
#include "instance_store/open_folder.hpp"

#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// An opener that records its arguments, one per line, beside itself.
fs::path recording_opener(const TempFolder& tmp) {
    // Quoting "$@" keeps an argument with a space in one piece, and appending lets several calls
    // add to the same record.
    const fs::path script = tmp.write("bin/opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/opened\"\n");
    // The script has to be executable, or the system would refuse to start it.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

TEST(OpenInstanceFolder, HandsTheFolderAsTheOnlyArgument) {
    TempFolder tmp;
    const fs::path root = tmp / "mine craft";  // a space stays inside the one argument
    ASSERT_TRUE(store_instance(root, Profile{"alpha", "S", "1.21", "Vanilla", 2}));
    const fs::path opener = recording_opener(tmp);
    ASSERT_TRUE(open_instance_folder(root, "alpha", "instance", opener));
    ASSERT_TRUE(open_instance_folder(root, "alpha", "saves", opener));
    // The record is read without waiting, which relies on each call returning after the opener has
    // run. The name "instance" stands for the instance folder itself.
    EXPECT_EQ(testing::read_file(tmp / "bin/opened"),
              (root / "instances/alpha").string() + "\n" + (root / "instances/alpha/saves").string() + "\n");
}

TEST(OpenInstanceFolder, StartsNothingForAFolderItCannotOpen) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    const fs::path opener = recording_opener(tmp);
    EXPECT_EQ(open_instance_folder(root, "alpha", "saves", opener).error(), kPrepareFirstMessage);
    ASSERT_TRUE(store_instance(root, Profile{"alpha", "S", "1.21", "Vanilla", 2}));
    fs::remove(root / "instances/alpha/saves");
    EXPECT_EQ(open_instance_folder(root, "alpha", "saves", opener).error(), kFolderMissingMessage);
    // Folder names are matched exactly, so "Mods" is refused although mods exists.
    EXPECT_EQ(open_instance_folder(root, "alpha", "Mods", opener).error(), kUnsupportedFolderMessage);
    EXPECT_EQ(open_instance_folder(root, "alpha", "versions", opener).error(), kUnsupportedFolderMessage);
    // Any run of the script would have created this file, so its absence shows that every refusal
    // came before the start.
    EXPECT_FALSE(fs::exists(tmp / "bin/opened"));
}

TEST(OpenInstanceFolder, WordsAMissingOrFailingOpener) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    ASSERT_TRUE(store_instance(root, Profile{"alpha", "S", "1.21", "Vanilla", 2}));
    // A bare name is not looked up in PATH; it gets the same answer as a path whose parent folder
    // does not exist.
    EXPECT_EQ(open_instance_folder(root, "alpha", "mods", "xdg-open").error(), kOpenerFolderMissingMessage);
    EXPECT_EQ(open_instance_folder(root, "alpha", "mods", tmp / "no-folder/xdg-open").error(), kOpenerFolderMissingMessage);
    EXPECT_EQ(open_instance_folder(root, "alpha", "mods", tmp / "xdg-open").error(), kOpenerMissingMessage);
    // A folder at the opener's path counts as a missing opener.
    fs::create_directory(tmp / "dir-opener");
    EXPECT_EQ(open_instance_folder(root, "alpha", "mods", tmp / "dir-opener").error(), kOpenerMissingMessage);
    // A file that cannot be started gives the system's text.
    const fs::path plain = tmp.write("not-executable", "data");
    // The wording belongs to the system, so the check only asks that it is not empty and not the
    // missing-opener message.
    const auto started = open_instance_folder(root, "alpha", "mods", plain);
    ASSERT_FALSE(started);
    EXPECT_NE(started.error(), kOpenerMissingMessage);
    EXPECT_FALSE(started.error().empty());
}

}  // namespace
}  // namespace nolt::instance_store
