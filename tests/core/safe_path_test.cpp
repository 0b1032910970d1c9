#include "core/safe_path.hpp"

#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr const char* kBadFilePath = "Odrzucono nieprawidłową ścieżkę pliku.";
constexpr const char* kBadPath = "Odrzucono nieprawidłową ścieżkę.";
constexpr const char* kBadInstallFolder = "Nieprawidłowy katalog lub dowiązanie w instalacji.";

// A relative path of exactly `bytes` bytes made of valid segments.
std::string path_of_length(std::size_t bytes) {
    std::string out;
    while (out.size() + 101 <= bytes) out += std::string(100, 'a') + "/";
    out += std::string(bytes - out.size(), 'b');
    return out;
}

TEST(SafePath, BothProceduresRefuseUnsafeTexts) {
    TempFolder tmp;
    const std::vector<std::string> unsafe = {
        "", "/a", "a/", "a//b", "./a", "a/..", "../x", "a/b c", "a\\b", "c:/x", "aux/x", "x/con.txt",
        path_of_length(513), std::string(181, 'a'),
    };
    for (const auto& text : unsafe) {
        EXPECT_EQ(join_safe_relative_path(tmp / "root", text), fail(kBadFilePath)) << text;
        EXPECT_EQ(resolve_safe_relative_path(tmp / "root", text), fail(kBadPath)) << text;
    }
    // The checks come first: a refused text creates nothing.
    EXPECT_FALSE(fs::exists(tmp / "root"));

    const std::string longest = path_of_length(512);
    ASSERT_EQ(longest.size(), 512u);
    EXPECT_EQ(join_safe_relative_path(tmp / "root", longest), tmp / "root" / longest);
    EXPECT_EQ(resolve_safe_relative_path(tmp / "root", longest), tmp / "root" / longest);
    EXPECT_TRUE(join_safe_relative_path(tmp / "root", std::string(180, 'a')));
}

TEST(SafePath, JoinCreatesTheFoldersButNotTheTarget) {
    TempFolder tmp;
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
    }
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere")) << "nothing may be made through a link";
}

TEST(SafePath, ResolveCreatesNothingAndChecksEveryLevelButTheLast) {
    TempFolder tmp;
    const fs::path root = tmp / "root";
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
    fs::permissions(tmp / "root/lib", fs::perms::owner_exec | fs::perms::owner_write);
    EXPECT_EQ(resolve_safe_relative_path(tmp / "root", "lib/x.jar"), tmp / "root/lib/x.jar");
    EXPECT_EQ(join_safe_relative_path(tmp / "root", "lib/new/y.jar"), tmp / "root/lib/new/y.jar");
    fs::permissions(tmp / "root/lib", fs::perms::owner_all);
}

}  // namespace
}  // namespace nolt
