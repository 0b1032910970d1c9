/*
 * Builds files, folders, links, pipes and sockets in a temporary folder and checks how two
 * functions judge them: one tells a plain file from an absent one, the other creates folder levels
 * and accepts only real folders.
 */
#include "core/plain_files.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <sys/un.h>
#include <unistd.h>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A listening-less Unix socket file at `path`.
void make_socket_file(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so at least one of the zero bytes from address{} remains after the path and
    // ends it.
    ASSERT_LT(path.native().size(), sizeof(address.sun_path));
    std::copy(path.native().begin(), path.native().end(), address.sun_path);
    // bind is what creates the entry on disk; it stays there after the descriptor is closed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(PlainFiles, CheckPlainFileOrAbsentJudgesTheEntryItself) {
    TempFolder tmp;
    tmp.write("file.txt", "x");
    tmp.write("hidden/.dot", "");
    fs::create_directory(tmp / "folder");
    fs::create_symlink(tmp / "file.txt", tmp / "link-to-file");
    fs::create_directory_symlink(tmp / "folder", tmp / "link-to-folder");
    // The link exists though its target does not: a check that followed links would call this path
    // absent.
    fs::create_symlink(tmp / "missing", tmp / "dangling");
    tmp.make_fifo("fifo");
    make_socket_file(tmp / "sock");
    tmp.write("no-permission", "x");
    fs::permissions(tmp / "no-permission", fs::perms::none);

    struct Case {
        std::string relative;
        // Three outcomes: false for nothing there, true for a plain file, an error for an entry of
        // another kind.
        Result<bool> expected;
    };
    const std::vector<Case> cases = {
        {"missing", false},
        {"missing-parent/file", false},
        {"file.txt/below", false},  // a file where a folder should be: nothing can be there
        {"file.txt", true},
        {"hidden/.dot", true},
        {"no-permission", true},  // judged without opening it for reading
        {"folder", fail(kSpecialEntryMessage)},
        {"link-to-file", fail(kSpecialEntryMessage)},
        {"link-to-folder", fail(kSpecialEntryMessage)},
        {"dangling", fail(kSpecialEntryMessage)},
        {"fifo", fail(kSpecialEntryMessage)},
        {"sock", fail(kSpecialEntryMessage)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_plain_file_or_absent(tmp / c.relative), c.expected) << c.relative;
    }
}

TEST(PlainFiles, EnsurePlainDirectoryCreatesMissingLevelsAndRefusesOthers) {
    TempFolder tmp;
    ASSERT_TRUE(ensure_plain_directory(tmp / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    // Existing plain folder: nothing changes.
    tmp.write("a/b/c/keep", "1");
    ASSERT_TRUE(ensure_plain_directory(tmp / "a/b/c"));
    EXPECT_EQ(tmp.listing("a/b/c"), "keep");

    tmp.write("file", "x");
    fs::create_directory(tmp / "real");
    fs::create_directory_symlink(tmp / "real", tmp / "dir-link");
    tmp.make_fifo("fifo");
    for (const std::string bad : {"file", "dir-link", "fifo"}) {
        EXPECT_EQ(ensure_plain_directory(tmp / bad), fail(kNotPlainDirectoryMessage)) << bad;
    }
    // Nothing is created through a link or below a file.
    EXPECT_EQ(ensure_plain_directory(tmp / "dir-link/inner"), fail(kNotPlainDirectoryMessage));
    // Proves that the refusal left the folder behind the link untouched.
    EXPECT_FALSE(fs::exists(tmp / "real/inner"));
    EXPECT_EQ(ensure_plain_directory(tmp / "file/inner"), fail(kNotPlainDirectoryMessage));
}

TEST(PlainFiles, EnsurePlainDirectoryToleratesConcurrentCreation) {
    TempFolder tmp;
    for (int round = 0; round < 20; ++round) {
        // A new name per round, so the threads race over four missing levels: the round's own
        // folder and x/y/z below it.
        const fs::path target = tmp / ("r" + std::to_string(round)) / "x/y/z";
        std::vector<std::thread> threads;
        std::atomic<int> ok{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                if (ensure_plain_directory(target)) ++ok;
            });
        }
        for (auto& t : threads) t.join();
        // A thread that finds a level just made by another must go on as if it had made it itself,
        // so all eight calls succeed.
        EXPECT_EQ(ok.load(), 8);
        EXPECT_TRUE(fs::is_directory(target));
    }
}

}  // namespace
}  // namespace nolt
