/*
 * Checks three ways to turn a relative text into a path below a root. One join creates the missing
 * folders, resolve creates nothing, and the join of HeldFolders keeps checked folders open and
 * hands back the open folder with the name to create in it. The tests build real trees with links,
 * FIFOs and files in the way, and put the same cases to both joins so that their answers stay
 * equal.
 */
#include "core/safe_path.hpp"

#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Results are compared whole, text included. Both joins refuse a bad text with the first message;
// resolve uses the second, and the third for a bad entry on the way.
constexpr const char* kBadFilePath = "Odrzucono nieprawidłową ścieżkę pliku.";
constexpr const char* kBadPath = "Odrzucono nieprawidłową ścieżkę.";
constexpr const char* kBadInstallFolder = "Nieprawidłowy katalog lub dowiązanie w instalacji.";

// The held join's answer in join_safe_relative_path's terms.
Result<fs::path> held_join(HeldFolders& folders, std::string_view relative) {
    // Drops the open folder and the first-use flag but passes the error on unchanged, so one
    // expected value serves both joins.
    auto target = folders.join(relative);
    if (!target) return fail(target.error());
    return target->path;
}

Result<fs::path> held_join(const fs::path& root, std::string_view relative) {
    // The table lives for this call only, so the folders on the way are checked afresh. Tests
    // about what a table remembers must use the other overload.
    HeldFolders folders(root);
    return held_join(folders, relative);
}

// Makes the entry `name` in a held folder, as the installers do.
void create_in(const HeldTarget& target, const std::string& content) {
    // Creates through the open folder and the bare name, not through target.path, so a folder
    // swapped on disk after the join cannot divert the file. A failed ASSERT leaves only this
    // function; the calling test goes on.
    auto file = platform::create_new_file(*target.folder, target.name);
    ASSERT_TRUE(file) << file.error().text();
    ASSERT_TRUE(platform::write_all(*file, content));
}

// A relative path of exactly `bytes` bytes made of valid segments.
std::string path_of_length(std::size_t bytes) {
    std::string out;
    while (out.size() + 101 <= bytes) out += std::string(100, 'a') + "/";
    // The loop adds 101 bytes at a time while they fit. For 513 that is five segments, 505 bytes,
    // and eight b's follow. A multiple of 101 would end in '/' with an empty last segment, so
    // callers must not ask for one.
    out += std::string(bytes - out.size(), 'b');
    return out;
}

TEST(SafePath, BothProceduresRefuseUnsafeTexts) {
    TempFolder tmp;
    // The segments of the 513-byte text are all valid, so it fails on the limit for the whole
    // path, 512 bytes. The 181-byte text is short enough as a path and fails on the 180-byte limit
    // for one segment.
    const std::vector<std::string> unsafe = {
        "", "/a", "a/", "a//b", "./a", "a/..", "../x", "a/b c", "a\\b", "c:/x", "aux/x", "x/con.txt",
        path_of_length(513), std::string(181, 'a'),
    };
    for (const auto& text : unsafe) {
        EXPECT_EQ(join_safe_relative_path(tmp / "root", text), fail(kBadFilePath)) << text;
        EXPECT_EQ(resolve_safe_relative_path(tmp / "root", text), fail(kBadPath)) << text;
        EXPECT_EQ(held_join(tmp / "root", text), fail(kBadFilePath)) << text;
    }
    // The checks come first: a refused text creates nothing.
    EXPECT_FALSE(fs::exists(tmp / "root"));

    const std::string longest = path_of_length(512);
    ASSERT_EQ(longest.size(), 512u);
    // The joins leave the five folders behind but not the final entry, so each later call still
    // finds its target absent.
    EXPECT_EQ(join_safe_relative_path(tmp / "root", longest), tmp / "root" / longest);
    EXPECT_EQ(held_join(tmp / "root", longest), tmp / "root" / longest);
    EXPECT_EQ(resolve_safe_relative_path(tmp / "root", longest), tmp / "root" / longest);
    EXPECT_TRUE(join_safe_relative_path(tmp / "root", std::string(180, 'a')));
}

TEST(SafePath, JoinCreatesTheFoldersButNotTheTarget) {
    TempFolder tmp;
    // Two levels that do not exist yet: the join has to make the root itself as well as the
    // folders below it.
    const fs::path root = tmp / "data/minecraft";
    auto joined = join_safe_relative_path(root, "a/b.c/d");
    ASSERT_TRUE(joined) << joined.error();
    EXPECT_EQ(*joined, root / "a" / "b.c" / "d");
    EXPECT_TRUE(fs::is_directory(root / "a/b.c"));
    EXPECT_FALSE(fs::exists(*joined));
    // An existing plain target is fine and left alone.
    tmp.write("data/minecraft/a/b.c/d", "old");
    EXPECT_EQ(join_safe_relative_path(root, "a/b.c/d"), root / "a/b.c/d");
    EXPECT_EQ(testing::read_file(root / "a/b.c/d"), "old");
}

TEST(SafePath, JoinRefusesSpecialEntriesOnTheWay) {
    TempFolder tmp;
    const fs::path root = tmp / "root";
    tmp.write("root/file", "x");
    fs::create_directory(tmp / "root/folder");
    fs::create_directory(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "root/linked");
    fs::create_symlink(tmp / "root/file", tmp / "root/file-link");
    tmp.make_fifo("root/fifo");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "root-link");

    struct Case {
        fs::path root;
        std::string relative;
        Result<fs::path> expected;
    };
    // An entry on the way that is no plain folder, the root included, gives one message; an
    // existing last entry that is no plain file gives the other. Links are judged as links:
    // "file-link" is refused although it points to a plain file.
    const std::vector<Case> cases = {
        {root, "file/below", fail(kNotPlainDirectoryMessage)},
        {root, "linked/below", fail(kNotPlainDirectoryMessage)},
        {root, "fifo/below", fail(kNotPlainDirectoryMessage)},
        {root, "folder", fail(kSpecialEntryMessage)},
        {root, "file-link", fail(kSpecialEntryMessage)},
        {root, "fifo", fail(kSpecialEntryMessage)},
        {root, "linked", fail(kSpecialEntryMessage)},
        {tmp / "root-link", "x", fail(kNotPlainDirectoryMessage)},
        {root / "file", "x", fail(kNotPlainDirectoryMessage)},
        {root, "folder/new", root / "folder/new"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_safe_relative_path(c.root, c.relative), c.expected) << c.root << " + " << c.relative;
        EXPECT_EQ(held_join(c.root, c.relative), c.expected) << "held: " << c.root << " + " << c.relative;
    }
    // One table for a whole run gives the same answers, in any order, twice.
    HeldFolders folders(root);
    // The second pass meets a table already filled by the first, so a refusal or a held folder
    // from an earlier join must not change a later answer.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            // A table is bound to one root, so rows with another root cannot be put to it.
            if (c.root != root) continue;
            EXPECT_EQ(held_join(folders, c.relative), c.expected) << "shared: " << c.relative;
        }
    }
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere")) << "nothing may be made through a link";
}

TEST(HeldFolders, CreatesFoldersOnceAndFilesInsideTheHeldOne) {
    TempFolder tmp;
    const fs::path root = tmp / "data/minecraft";
    HeldFolders folders(root);
    auto first = folders.join("assets/objects/ab/ab01");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->path, root / "assets/objects/ab/ab01");
    EXPECT_EQ(first->name, "ab01");
    EXPECT_TRUE(fs::is_directory(root / "assets/objects/ab"));
    EXPECT_FALSE(fs::exists(first->path));
    create_in(*first, "one");
    EXPECT_EQ(testing::read_file(root / "assets/objects/ab/ab01"), "one");

    // The held folder is swapped for a link to a folder elsewhere: later
    // files still go into the folder that was checked, never through the link.
    fs::create_directory(tmp / "elsewhere");
    fs::rename(root / "assets/objects/ab", tmp / "moved-away");
    fs::create_directory_symlink(tmp / "elsewhere", root / "assets/objects/ab");
    // A rename does not change which folder an open handle refers to. The table still holds the
    // one now called moved-away, while the path it was reached by leads through the link.
    auto second = folders.join("assets/objects/ab/ab02");
    ASSERT_TRUE(second) << second.error();
    create_in(*second, "two");
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    EXPECT_EQ(testing::read_file(tmp / "moved-away/ab02"), "two");
    // A new table checks again and refuses the link.
    EXPECT_EQ(held_join(root, "assets/objects/ab/ab03"), fail(kNotPlainDirectoryMessage));

    // The final entry is judged on every call: a file replaced by a folder.
    fs::create_directory(tmp / "moved-away/ab01.d");
    // The folder was made under the name moved-away and is seen here because the table holds that
    // same folder open.
    EXPECT_EQ(held_join(folders, "assets/objects/ab/ab01.d"), fail(kSpecialEntryMessage));
}

TEST(HeldFolders, AFailedCheckIsNotRememberedAndManyFoldersStayCorrect) {
    TempFolder tmp;
    const fs::path root = tmp / "root";
    tmp.write("root/lib", "a file in the way");
    HeldFolders folders(root);
    EXPECT_EQ(held_join(folders, "lib/a/x.jar"), fail(kNotPlainDirectoryMessage));
    fs::remove(root / "lib");
    // Same table, same text: had the refusal been stored, this call would still fail although the
    // file in the way is gone.
    EXPECT_EQ(held_join(folders, "lib/a/x.jar"), root / "lib/a/x.jar");

    // More folders than are held at once: the ones let go are walked again.
    for (std::size_t i = 0; i < 3 * HeldFolders::kMaxHeld; ++i) {
        const std::string relative = "objects/" + std::to_string(i) + "/f";
        auto target = folders.join(relative);
        ASSERT_TRUE(target) << target.error();
        // Each i names a folder that no earlier join used, so the flag must be true in every
        // round, also after the table has begun to let folders go.
        EXPECT_TRUE(target->first_in_folder) << i;
        create_in(*target, std::to_string(i));
    }
    for (std::size_t i = 0; i < 3 * HeldFolders::kMaxHeld; ++i) {
        EXPECT_EQ(testing::read_file(root / "objects" / std::to_string(i) / "f"), std::to_string(i));
        // The first use of a folder is told once, even after it was let go.
        auto again = folders.join("objects/" + std::to_string(i) + "/g");
        ASSERT_TRUE(again) << again.error();
        EXPECT_FALSE(again->first_in_folder) << i;
    }
    fs::remove_all(root / "objects/0");
    fs::create_directory_symlink(tmp / "root/lib", root / "objects/0");
    // 3 * kMaxHeld - 1 other folders were joined after folder 0, so it is no longer held and the
    // walk meets the link. The link leads to a real folder, made by the earlier join of
    // lib/a/x.jar, so the refusal is for the link and not for a missing target.
    EXPECT_EQ(held_join(folders, "objects/0/g"), fail(kNotPlainDirectoryMessage)) << "let go, so checked again";
}

TEST(HeldFolders, ThreadsSharingATableMakeEachFolderOnce) {
    TempFolder tmp;
    const fs::path root = tmp / "root";
    HeldFolders folders(root);
    std::vector<std::thread> threads;
    // The threads only count; the expectations run in the test's own thread after all have been
    // joined.
    std::atomic<int> failures{0};
    std::atomic<int> first_uses{0};
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it while threads are starting. Everything else is
        // shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // i % 16 brings all eight threads into the same 16 folders, while thread and index
                // keep the file names apart: thread 3 at i = 20 makes objects/4/t3-20.
                const std::string relative = "objects/" + std::to_string(i % 16) + "/t" + std::to_string(t) + "-" +
                                             std::to_string(i);
                auto target = folders.join(relative);
                if (!target || !platform::create_new_file(*target->folder, target->name)) ++failures;
                if (target && target->first_in_folder) ++first_uses;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(first_uses.load(), 16) << "one first use per folder";
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 8u * 200u);
}

TEST(SafePath, ResolveCreatesNothingAndChecksEveryLevelButTheLast) {
    TempFolder tmp;
    const fs::path root = tmp / "root";
    // Not even the root exists here, so a missing level is no error and the path is merely put
    // together.
    EXPECT_EQ(resolve_safe_relative_path(root, "a/b/c.jar"), root / "a/b/c.jar");
    EXPECT_FALSE(fs::exists(root));

    tmp.write("root/lib/x.jar", "x");
    fs::create_directory(tmp / "root/lib/folder");
    fs::create_directory(tmp / "elsewhere");
    tmp.write("elsewhere/x.jar", "x");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "root/junction");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "root-link");
    tmp.make_fifo("root/fifo");

    struct Case {
        fs::path root;
        std::string relative;
        Result<fs::path> expected;
    };
    // Each level before the last, the root included, must be a plain folder or absent. So
    // "junction" alone passes, while "junction/x.jar" is refused although the file can be reached
    // through the link.
    const std::vector<Case> cases = {
        {root, "lib/x.jar", root / "lib/x.jar"},
        {root, "lib/folder", root / "lib/folder"},         // the final entry is the caller's to judge
        {root, "lib/missing/deeper/x", root / "lib/missing/deeper/x"},
        {root, "junction/x.jar", fail(kBadInstallFolder)},
        {root, "lib/x.jar/below", fail(kBadInstallFolder)},
        {root, "fifo/x", fail(kBadInstallFolder)},
        {tmp / "root-link", "x.jar", fail(kBadInstallFolder)},
        {root / "lib/x.jar", "y", fail(kBadInstallFolder)},
        {root, "junction", root / "junction"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_safe_relative_path(c.root, c.relative), c.expected) << c.root << " + " << c.relative;
    }
    EXPECT_FALSE(fs::exists(root / "lib/missing"));
}

// Walking through a folder needs only search permission, as a path look-up does.
TEST(SafePath, FoldersWithoutReadPermissionCanBeWalked) {
    TempFolder tmp;
    tmp.write("root/lib/x.jar", "x");
    // Leaves write and search permission but not read: entries can be looked up and added, but the
    // folder cannot be listed or opened for reading by an ordinary user.
    fs::permissions(tmp / "root/lib", fs::perms::owner_exec | fs::perms::owner_write);
    EXPECT_EQ(resolve_safe_relative_path(tmp / "root", "lib/x.jar"), tmp / "root/lib/x.jar");
    EXPECT_EQ(join_safe_relative_path(tmp / "root", "lib/new/y.jar"), tmp / "root/lib/new/y.jar");
    EXPECT_EQ(held_join(tmp / "root", "lib/new/z.jar"), tmp / "root/lib/new/z.jar");
    // Without read permission the folder cannot be listed, and a recursive removal would stop at
    // it. The checks above are EXPECT and not ASSERT, so this line runs even when one of them
    // fails.
    fs::permissions(tmp / "root/lib", fs::perms::owner_all);
}

}  // namespace
}  // namespace nolt
