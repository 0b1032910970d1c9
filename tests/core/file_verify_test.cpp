/*
 * Checks the test that decides whether a file on disk already matches a planned download by size
 * and SHA-1. It has three outcomes: true for a match, false for an absent or different file, and
 * an error for special entries or a cancelled check. Most cases run through both forms of the
 * function, one taking a full path and one a name inside an open folder. The last test watches the
 * process's own file descriptors to cancel while a read is under way.
 */
#include "core/file_verify.hpp"

#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Plans exactly the given content, so a test gets a mismatch by writing something else to disk or
// by passing different content here.
DownloadTask task_for(std::string_view content) {
    DownloadTask task;
    task.path = "libraries/x.jar";
    task.sha1 = sha1_hex(content);
    task.size = content.size();
    return task;
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(FileVerify, AnswersWhetherTheFileIsExactlyThePlannedOne) {
    TempFolder tmp;
    // Over two 64 KiB chunks, so the digest runs across chunk borders.
    std::string content(150'000, '\0');
    // 251 does not divide the chunk size: 65536 % 251 is 25, so the second chunk starts at a
    // different value than the first. Swapped or repeated chunks would therefore change the
    // digest.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    std::string changed = content;
    // Byte 140,000 lies past 131,072, in the third chunk. The size stays the same, so only hashing
    // to the end can find the change.
    changed[140'000] ^= 1;
    const DownloadTask planned = task_for(content);
    DownloadTask upper_case = planned;
    upper_case.sha1 = upper(planned.sha1);
    const std::atomic<bool> no_cancel{false};

    struct Case {
        std::string name;
        std::optional<std::string> on_disk;  // nullopt: nothing there
        DownloadTask task;
        Result<bool> expected;
    };
    // The digest must match in lower case, so the same digits in upper case give false, not an
    // error. In the last case the planned size is 0 and matches the empty file, which leaves the
    // digest to decide.
    const std::vector<Case> cases = {
        {"same", content, planned, true},
        {"absent", std::nullopt, planned, false},
        {"one byte changed", changed, planned, false},
        {"one byte longer", content + "x", planned, false},
        {"one byte shorter", content.substr(1), planned, false},
        {"upper-case digest", content, upper_case, false},
        {"empty", std::string(), task_for(""), true},
        {"empty, wrong digest", std::string(), DownloadTask{"p", "u", planned.sha1, 0}, false},
    };
    auto folder = platform::open_directory(nullptr, tmp.path());
    ASSERT_TRUE(folder);
    for (const auto& c : cases) {
        if (c.on_disk) tmp.write(c.name, *c.on_disk);
        EXPECT_EQ(verify_existing_file(tmp / c.name, c.task, no_cancel), c.expected) << c.name;
        EXPECT_EQ(verify_existing_file(*folder, c.name, c.task, no_cancel), c.expected) << "in the folder: " << c.name;
    }
    EXPECT_EQ(sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(FileVerify, SpecialEntriesAreErrors) {
    TempFolder tmp;
    tmp.write("file", "x");
    fs::create_directory(tmp / "folder");
    fs::create_symlink(tmp / "file", tmp / "link");
    tmp.make_fifo("fifo");
    const std::atomic<bool> no_cancel{false};
    auto folder = platform::open_directory(nullptr, tmp.path());
    ASSERT_TRUE(folder);
    for (const std::string name : {"folder", "link", "fifo"}) {
        EXPECT_EQ(verify_existing_file(tmp / name, task_for("x"), no_cancel), fail(kSpecialEntryMessage)) << name;
        EXPECT_EQ(verify_existing_file(*folder, name, task_for("x"), no_cancel), fail(kSpecialEntryMessage)) << name;
    }
}

TEST(FileVerify, CancelStopsHashingButNotTheCheapAnswers) {
    TempFolder tmp;
    const std::string content(70'000, 'c');
    tmp.write("file", content);
    // The flag is set before the calls begin. Only the first case has the planned size and needs
    // hashing, so only it reports the cancel. The absent file, and the 70,000 bytes checked
    // against a plan of 70,001, are answered without hashing.
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(verify_existing_file(tmp / "file", task_for(content), cancelled), fail(kDownloadCancelledMessage));
    EXPECT_EQ(verify_existing_file(tmp / "absent", task_for(content), cancelled), false);
    EXPECT_EQ(verify_existing_file(tmp / "file", task_for(content + "x"), cancelled), false);
}

// The read offset of this process's descriptor open on `file`, or -1 while
// there is none.
long long read_offset_of(const std::filesystem::path& file) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        // Each link names the file its descriptor has open. A descriptor that closes in the
        // meantime yields an empty path, which does not match and is skipped.
        if (std::filesystem::read_symlink(entry.path(), ec) != file) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long pos = -1;
        // fdinfo starts with a line such as "pos: 65536". Checking the key guards against taking
        // some other number for the offset.
        if (info >> key >> pos && key == "pos:") return pos;
    }
    return -1;
}

TEST(FileVerify, CancelSetWhileReadingStopsWithinAChunk) {
    TempFolder tmp;
    // Large enough that hashing takes far longer than noticing its first read.
    const std::string content(128 * 1024 * 1024, 'q');
    // The links in /proc show resolved paths, so the path must be canonical or the comparison
    // would never match.
    const std::filesystem::path big = std::filesystem::canonical(tmp.write("big", content));
    const DownloadTask task = task_for(content);
    std::atomic<bool> cancel{false};
    long long offset_at_cancel = -1;
    // The flag is set once the check has read its first chunk of the file.
    std::thread canceller([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Both -1, not open yet, and 0, open but unread, keep the loop going. It does not sleep,
        // so the first read is noticed quickly, and the deadline keeps it from spinning forever if
        // the file is never opened.
        while ((offset_at_cancel = read_offset_of(big)) <= 0 && std::chrono::steady_clock::now() < until) {
        }
        cancel = true;
    });
    auto outcome = verify_existing_file(big, task, cancel);
    // The join comes before the assertions: leaving the test with the thread still joinable would
    // terminate the process. It also makes offset_at_cancel, which is not atomic, fit to read
    // here.
    canceller.join();
    ASSERT_GT(offset_at_cancel, 0) << "the check never read the file";
    // An offset short of the end shows that there was still content to read when the flag was
    // about to be set.
    ASSERT_LT(offset_at_cancel, static_cast<long long>(content.size()));
    ASSERT_FALSE(outcome) << "a check cancelled after " << offset_at_cancel << " bytes went on to the end";
    EXPECT_EQ(outcome.error(), kDownloadCancelledMessage);
    cancel = false;
    // The same file and task now match, so the flag alone caused the earlier error.
    EXPECT_EQ(verify_existing_file(big, task, cancel), true);
}

}  // namespace
}  // namespace nolt
