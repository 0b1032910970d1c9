/*
 * Checks that an atomic write leaves either the complete new file or the untouched old one, with
 * no temporary file beside it. The tests compare both the target's bytes and the folder listing,
 * since a leftover shows only in the listing. Besides plain replacement they cover targets that
 * are not regular files, a write stopped midway in a child process, and several threads writing
 * one target while another reads it.
 */
#include "core/atomic_write.hpp"

#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(AtomicWrite, WritesAndReplacesWholeFiles) {
    TempFolder tmp;
    struct Case {
        std::string before;  // "" = no file yet
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"", "{\"id\":\"1.21.4\"}"},
        {"old content that is longer", "new"},
        {"x", std::string(300'000, 'z')},
    };
    int i = 0;
    for (const auto& c : cases) {
        const fs::path target = tmp / ("t" + std::to_string(i++) + ".json");
        if (!c.before.empty()) tmp.write(target.filename().string(), c.before);
        ASSERT_TRUE(write_file_atomically(target, c.bytes));
        EXPECT_EQ(testing::read_file(target), c.bytes);
    }
    EXPECT_EQ(tmp.listing(), "t0.json t1.json t2.json t3.json") << "no temporary file may stay behind";
}

TEST(AtomicWrite, RefusesSpecialTargetsAndLeavesNothingBehind) {
    TempFolder tmp;
    fs::create_directory(tmp / "folder");
    tmp.write("folder/inside", "keep");
    tmp.write("real.json", "real");
    fs::create_symlink(tmp / "real.json", tmp / "link.json");
    // A FIFO with no reader can block a plain open for writing, so the refusal must come without
    // waiting on it.
    tmp.make_fifo("fifo");
    for (const std::string name : {"folder", "link.json", "fifo"}) {
        EXPECT_EQ(write_file_atomically(tmp / name, "data"), fail(kSpecialEntryMessage)) << name;
    }
    EXPECT_EQ(testing::read_file(tmp / "real.json"), "real") << "a link is never written through";
    EXPECT_EQ(tmp.listing("folder"), "inside");
    EXPECT_TRUE(fs::is_symlink(tmp / "link.json"));
    EXPECT_EQ(tmp.listing(), "fifo folder link.json real.json");
}

TEST(AtomicWrite, MissingFolderFailsWithTheSystemText) {
    TempFolder tmp;
    auto written = write_file_atomically(tmp / "missing/target.json", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::generic_category().message(ENOENT));
    EXPECT_EQ(tmp.listing(), "");
    // The root path has no file name to write to, so it gets its own message instead of a system
    // error.
    EXPECT_EQ(write_file_atomically("/", "x"), fail("Nieprawidłowy plik."));
}

// A write that fails after part of the data is on disk: the file-size limit
// stops the temporary file midway. Run in a child so the limit stays there.
TEST(AtomicWrite, FailureMidwayKeepsTheOldTargetAndRemovesTheTemporary) {
    TempFolder tmp;
    const fs::path target = tmp.write("instance.json", "old complete file");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process at the size limit. Ignored, it lets the write fail
        // with EFBIG, which the function can report and clean up after.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 100,000 written, so the failure comes after some data is
        // stored.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto written = write_file_atomically(target, std::string(100'000, 'n'));
        // The child answers through its exit code, because test failures recorded in it would not
        // reach the parent. _exit also runs no destructors, so the child's copy of tmp cannot
        // remove the shared folder.
        const bool right_error = !written && written.error() == std::generic_category().message(EFBIG);
        ::_exit(right_error ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail with the system's text";
    EXPECT_EQ(testing::read_file(target), "old complete file");
    EXPECT_EQ(tmp.listing(), "instance.json");
}

TEST(AtomicWrite, ConcurrentWritersEachLeaveACompleteFile) {
    TempFolder tmp;
    const fs::path target = tmp / "receipt.json";
    std::vector<std::thread> writers;
    for (char c = 'a'; c < 'i'; ++c) {
        // c is captured by value because the loop goes on changing it while the thread runs.
        writers.emplace_back([&, c] {
            for (int i = 0; i < 20; ++i) EXPECT_TRUE(write_file_atomically(target, std::string(50'000, c)));
        });
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const std::string seen = testing::read_file(target);
            if (seen.empty()) continue;  // not yet there
            EXPECT_EQ(seen.size(), 50'000u);
            // Each writer fills the file with one letter, so a second letter would mean the reader
            // saw a mix of two writes.
            EXPECT_EQ(seen.find_first_not_of(seen[0]), std::string::npos);
        }
    });
    for (auto& w : writers) w.join();
    // Set only after all writers have joined, so the reader watches throughout the replacements.
    done = true;
    reader.join();
    EXPECT_EQ(tmp.listing(), "receipt.json");
}

}  // namespace
}  // namespace nolt
