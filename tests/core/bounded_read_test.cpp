/*
 * Checks a file read that takes a size limit: it returns the whole content or an error, never a
 * shortened text. The first test places file sizes on and just past the cap, and the second shows
 * that missing and special entries are told apart by their messages.
 */
#include "core/bounded_read.hpp"

#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr const char* kMissing = "Plik nie istnieje.";
constexpr const char* kTooLarge = "Plik jest zbyt duży.";

TEST(BoundedRead, CapIsInclusiveAndOneByteMoreIsAnError) {
    TempFolder tmp;
    struct Case {
        std::size_t file_bytes;
        std::uint64_t cap;
        bool fits;
    };
    // The sizes sit around 8192 and 65536 so that a file ends exactly at a power of two or one
    // byte past it. With a cap of UINT64_MAX, a limit computed as cap + 1 would wrap to 0 and
    // refuse everything.
    const std::vector<Case> cases = {
        {0, 0, true},          {0, 8192, true},          {1, 0, false},
        {8192, 8192, true},    {8193, 8192, false},      {65536, 65536, true},
        {65537, 65536, false}, {200'000, 200'000, true}, {200'001, 200'000, false},
        {10, UINT64_MAX, true},
    };
    for (const auto& c : cases) {
        std::string content(c.file_bytes, '\0');
        // The pattern runs through all 256 byte values. At i = 219 it gives 1536, a zero byte, so
        // a read that treated content as C text would stop there.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
        const fs::path file = tmp.write("f" + std::to_string(c.file_bytes), content);
        auto read = read_capped_file(file, c.cap);
        if (c.fits) {
            // The message is evaluated only when the assertion fails, so error() is not called on
            // a successful result.
            ASSERT_TRUE(read) << c.file_bytes << "/" << c.cap << ": " << read.error();
            EXPECT_EQ(*read, content) << c.file_bytes;
        } else {
            EXPECT_EQ(read, fail(kTooLarge)) << c.file_bytes << "/" << c.cap;
        }
    }
}

TEST(BoundedRead, RefusesMissingAndSpecialEntriesWithoutBlocking) {
    TempFolder tmp;
    tmp.write("file", "content");
    fs::create_directory(tmp / "folder");
    fs::create_symlink(tmp / "file", tmp / "link");
    tmp.make_fifo("fifo");  // opening it for reading would wait for a writer
    const std::vector<std::pair<std::string, Result<std::string>>> cases = {
        {"missing", fail(kMissing)},
        {"no/such/parent", fail(kMissing)},
        {"folder", fail(kSpecialEntryMessage)},
        {"link", fail(kSpecialEntryMessage)},
        {"fifo", fail(kSpecialEntryMessage)},
        {"file", std::string("content")},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(read_capped_file(tmp / name, 1024), expected) << name;
    }
}

}  // namespace
}  // namespace nolt
