/*
 * Feeds lists of archive entries through the entry check and compares the first failure, by exact
 * message and position, with the expected one. The check object carries state from entry to entry,
 * namely the running size total and the names already taken, so the order inside a list is part of
 * each case. Further tests repeat the case-folding rules under a Turkish default locale and cover
 * how ZIP attributes become a Unix mode.
 */
#include "core/archive_check.hpp"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <string>
#include <vector>

namespace nolt {
namespace {

constexpr const char* kPath = "Archiwum zawiera niedozwoloną ścieżkę.";
constexpr const char* kType = "Archiwum zawiera niedozwolony typ wpisu.";
constexpr const char* kTotal = "Archiwum przekracza limit rozpakowanego rozmiaru.";
constexpr const char* kEntry = "Wpis archiwum przekracza limit rozmiaru.";
constexpr const char* kCollision = "Archiwum zawiera powtarzające się lub kolidujące ścieżki.";

// The budgets are small so the tables can reach them exactly: two full entries leave 500 bytes of
// the total.
constexpr std::uint64_t kMaxEntry = 1000;
constexpr std::uint64_t kMaxTotal = 2500;

struct Entry {
    std::string name;
    // An absent mode is different from mode 0644, whose type field is 0: the first carries no mode
    // at all, the second only permissions.
    std::optional<std::uint32_t> mode = std::nullopt;
    std::uint64_t size = 0;
};

struct ArchiveCase {
    std::string title;
    std::vector<Entry> entries;
    // The first failing entry's message; "" when every entry passes.
    std::string failure;
    // Counts from zero and matters only when failure is not empty. It proves that the earlier
    // entries passed.
    std::size_t failing_index = 0;
};

// Runs the entries in order, as a caller does: the archive stops at the first failure.
void run(const ArchiveCase& c) {
    // A fresh check for each case, so names and sizes from one archive cannot affect the next.
    ArchiveCheck check;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const Entry& e = c.entries[i];
        // The folder flag comes from the name alone, so a mode that disagrees with the trailing
        // slash reaches the check as a contradiction.
        auto result = check_archive_entry(check, e.name, is_archive_directory_name(e.name), e.mode, e.size, kMaxEntry,
                                          kMaxTotal);
        if (!result) {
            EXPECT_EQ(result.error(), c.failure) << c.title << ": entry " << i << " " << e.name;
            EXPECT_EQ(i, c.failing_index) << c.title;
            return;
        }
    }
    // Reached only when no entry failed. A case that expected a failure is reported here, since
    // the loop had nothing to compare.
    EXPECT_EQ(c.failure, "") << c.title << ": every entry passed";
}

// Joins count pieces with single slashes and adds none at the end, so the length is count *
// piece_bytes + count - 1. For example, pieces(33, 1) is 65 bytes, far below the length limit, and
// can fail only for its number of pieces.
std::string pieces(std::size_t count, std::size_t piece_bytes) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? "/" : "") + std::string(piece_bytes, 'p');
    return out;
}

TEST(ArchiveCheck, Paths) {
    // 32 pieces of 15 bytes and a last one padded to reach exactly 512 bytes.
    std::string longest = pieces(31, 15) + "/";
    // The 31 pieces take 31 * 15 + 30 = 495 bytes and the slash makes 496, so the last piece gets
    // 16 bytes. The name then sits on both limits at once, 512 bytes and 32 pieces.
    longest += std::string(512 - longest.size(), 'z');
    ASSERT_EQ(longest.size(), 512u);
    // One trailing slash counts neither as a byte nor as a piece, which is why both limits still
    // pass with it added. A trailing backslash is not removed that way, so the name is refused for
    // containing it.
    const std::vector<ArchiveCase> cases = {
        {"plain names", {{"a.txt"}, {"dir/"}, {"dir/b.txt"}, {"Zażółć/ΑΣ.txt"}}, ""},
        {"exactly 512 bytes in 32 pieces", {{longest}}, ""},
        {"513 bytes", {{longest + "z"}}, kPath, 0},
        {"33 pieces", {{pieces(33, 1)}}, kPath, 0},
        {"32 pieces plus the folder slash", {{pieces(32, 1) + "/"}}, ""},
        {"512 bytes plus the folder slash", {{longest + "/"}}, ""},
        {"backslash", {{"a\\b.txt"}}, kPath, 0},
        {"trailing backslash marks a folder but stays", {{"dir\\"}}, kPath, 0},
        {"leading slash", {{"/etc/passwd"}}, kPath, 0},
        {"empty name", {{""}}, kPath, 0},
        {"folder named only /", {{"/"}}, kPath, 0},
        {"two slashes in a row", {{"a//b"}}, kPath, 0},
        {"second trailing slash", {{"dir//"}}, kPath, 0},
        {"dot piece", {{"a/./b"}}, kPath, 0},
        {"dot-dot piece", {{"../evil"}}, kPath, 0},
        {"colon", {{"c:/x"}}, kPath, 0},
        {"piece ending in a dot", {{"dir./x"}}, kPath, 0},
        {"piece ending in a space", {{"dir /x"}}, kPath, 0},
        {"device name", {{"sub/aux.json"}}, kPath, 0},
        {"control character", {{"a\x01.txt"}}, kPath, 0},
        {"not UTF-8", {{"a\xFF.txt"}}, kPath, 0},
        {"path error comes before type", {{"../x", 0120777}}, kPath, 0},
    };
    for (const auto& c : cases) run(c);
}

TEST(ArchiveCheck, EntryTypes) {
    // The octal digits above the low four hold the file type: 0100000 is a regular file, 040000 a
    // directory and 0120000 a symbolic link. A type field of 0 is accepted for files and folders
    // alike, while any other type must match what the name says. A folder must also have size 0.
    const std::vector<ArchiveCase> cases = {
        {"regular file mode", {{"a", 0100644}}, ""},
        {"file with type field 0", {{"a", 0644}}, ""},
        {"symbolic link", {{"a", 0120777}}, kType, 0},
        {"directory mode on a file name", {{"a", 040755}}, kType, 0},
        {"FIFO", {{"a", 010644}}, kType, 0},
        {"character device", {{"a", 020644}}, kType, 0},
        {"block device", {{"a", 060644}}, kType, 0},
        {"socket", {{"a", 0140755}}, kType, 0},
        {"folder", {{"d/", 040755}}, ""},
        {"folder without type field", {{"d/", 0755}}, ""},
        {"folder without mode", {{"d/"}}, ""},
        {"folder with a file mode", {{"d/", 0100644}}, kType, 0},
        {"folder with a link mode", {{"d/", 0120777}}, kType, 0},
        {"folder with a size", {{"d/", std::nullopt, 1}}, kType, 0},
    };
    for (const auto& c : cases) run(c);
}

TEST(ArchiveCheck, SizeBudgets) {
    // The total is inclusive: 1000 + 1000 + 500 = 2500 passes and 501 in the last place fails at
    // index 2. In the wrapping case, 10 + (UINT64_MAX - 5) would come out as 4 in 64 bits, so a
    // plain sum compared with the limit would let it through.
    const std::vector<ArchiveCase> cases = {
        {"entry of exactly the maximum", {{"a", std::nullopt, kMaxEntry}}, ""},
        {"entry one byte over", {{"a", std::nullopt, kMaxEntry + 1}}, kEntry, 0},
        {"total of exactly the maximum",
         {{"a", std::nullopt, 1000}, {"b", std::nullopt, 1000}, {"c", std::nullopt, 500}},
         ""},
        {"total one byte over",
         {{"a", std::nullopt, 1000}, {"b", std::nullopt, 1000}, {"c", std::nullopt, 501}},
         kTotal, 2},
        {"total is judged before the entry size", {{"a", std::nullopt, kMaxTotal + 1}}, kTotal, 0},
        {"a size that would wrap the total", {{"a", std::nullopt, 10}, {"b", std::nullopt, UINT64_MAX - 5}}, kTotal, 1},
    };
    for (const auto& c : cases) run(c);

    // The total stays counted even when the entry-size step then fails.
    ArchiveCheck check;
    // 1200 fits the total of 2500 but not the entry limit of 1000, so the total step has already
    // run when the entry step refuses.
    EXPECT_EQ(check_archive_entry(check, "big", false, std::nullopt, 1200, 1000, 2500), fail(kEntry));
    EXPECT_EQ(check.unpacked_total, 1200u);
}

TEST(ArchiveCheck, DuplicatesAndCollisions) {
    // A file's parent folders are recorded as it passes. A folder seen only that way may still get
    // its own entry once, but a second explicit entry collides. Names are compared by lower-cased
    // key, and parents must also keep one spelling: assets/b.png followed by Assets/a.png fails
    // although the files differ.
    const std::vector<ArchiveCase> cases = {
        {"folder entry then a file inside", {{"assets/"}, {"assets/x.png"}}, ""},
        {"folder entry twice", {{"assets/"}, {"assets/x.png"}, {"assets/"}}, kCollision, 2},
        {"file inside before its folder entry", {{"assets/y.png"}, {"assets/"}}, ""},
        {"same file twice", {{"a.txt"}, {"a.txt"}}, kCollision, 1},
        {"case of a file", {{"assets/b.png"}, {"Assets/a.png"}}, kCollision, 1},
        {"case of a folder entry", {{"Data/"}, {"data/"}}, kCollision, 1},
        {"case of a file name", {{"x/readme.md"}, {"x/README.md"}}, kCollision, 1},
        {"Unicode case", {{"äpfel.txt"}, {"ÄPFEL.txt"}}, kCollision, 1},
        {"Cyrillic case", {{"мод.jar"}, {"МОД.jar"}}, kCollision, 1},
        {"file then folder of that name", {{"a"}, {"a/b"}}, kCollision, 1},
        {"folder below then file of that name", {{"a/b"}, {"a"}}, kCollision, 1},
        {"folder entry then file of that name", {{"a/"}, {"a"}}, kCollision, 1},
        {"file then folder entry of that name", {{"a"}, {"a/"}}, kCollision, 1},
        {"different names", {{"a/b"}, {"a/c"}, {"ab"}, {"a/b2/c"}}, ""},
        // Lower-casing in the root locale: İ (U+0130) becomes i + U+0307, which
        // is not the key of a plain "i"; a Turkish locale would make it "i".
        {"dotted capital I is not i", {{"ikon.png"}, {"\xC4\xB0kon.png"}}, ""},
        {"dotted capital I against its lower-case form", {{"i\xCC\x87kon.png"}, {"\xC4\xB0kon.png"}}, kCollision, 1},
        {"dotless i is its own letter", {{"ikon.png"}, {"\xC4\xB1kon.png"}}, ""},
        {"capital I is i", {{"ikon.png"}, {"Ikon.png"}}, kCollision, 1},
        // The final sigma: ΑΣ lower-cases to ας, so it meets ας but not ασ.
        {"sigma before a dot and letters is medial", {{"ασ.txt"}, {"ΑΣ.txt"}}, kCollision, 1},
        {"final sigma at a word end", {{"ας"}, {"ΑΣ"}}, kCollision, 1},
        {"capital sigma at a word end is not medial sigma", {{"ασ"}, {"ΑΣ"}}, ""},
        {"medial sigma", {{"ΑΣΑ"}, {"ασα"}}, kCollision, 1},
    };
    for (const auto& c : cases) run(c);
}

// The keys never depend on the process locale: under Turkish rules "I" would
// lower-case to a dotless "ı" and "İ" to a plain "i".
TEST(ArchiveCheck, CaseFoldingIgnoresTheDefaultLocale) {
    UErrorCode status = U_ZERO_ERROR;
    // Copied into a string because the default is about to be replaced and the old name is needed
    // at the end.
    const std::string saved = uloc_getDefault();
    uloc_setDefault("tr_TR", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    run({"capital I is i", {{"ikon.png"}, {"Ikon.png"}}, kCollision, 1});
    run({"dotted capital I is not i", {{"ikon.png"}, {"\xC4\xB0kon.png"}}, ""});
    run({"capital I is not dotless i", {{"\xC4\xB1kon.png"}, {"Ikon.png"}}, ""});
    // This line is reached even when a case above fails, because run uses only non-fatal checks.
    // Without it the Turkish locale would stay in force for later tests in the process.
    uloc_setDefault(saved.c_str(), &status);
}

TEST(ArchiveCheck, ModesFromZipAttributes) {
    struct Case {
        std::uint8_t made_by;
        std::uint32_t attributes;
        std::optional<std::uint32_t> mode;
    };
    // For systems other than 0 the mode is the upper 16 bits, with the set-id and sticky bits
    // masked off: 0104755 becomes 0100755. For system 0 it is built from the low bits: 0x10 picks
    // the folder mode 040775 over the file mode 0100664, and 0x01 removes the write bits, giving
    // 040555 or 0100444. If the bits used are all zero there is no mode.
    const std::vector<Case> cases = {
        {3, 0, std::nullopt},
        {0, 0, std::nullopt},
        {3, 0100644u << 16, 0100644},
        {3, 0120777u << 16, 0120777},
        {3, 0104755u << 16, 0100755},  // set-id and sticky bits cleared
        {3, (041777u << 16) | 0x10, 040777},
        {0, 0x10, 040775},
        {0, 0x20, 0100664},
        {0, 0x21, 0100444},             // read-only file
        {0, 0x11, 040555},              // read-only folder
        {0, (0120777u << 16) | 0x20, 0100664},  // DOS ignores the upper half
        {11, 0x20, std::nullopt},       // other systems: only the upper half counts
        {11, (0100644u << 16) | 0x20, 0100644},
        {19, 0106777u << 16, 0100777},
    };
    for (const auto& c : cases) {
        // made_by is cast to int because a uint8_t would print as a character.
        EXPECT_EQ(archive_unix_mode(c.made_by, c.attributes), c.mode)
            << int(c.made_by) << " " << std::oct << c.attributes;
    }
    EXPECT_TRUE(is_archive_directory_name("a/"));
    // A backslash also marks a folder here, although the path check refuses such a name later.
    EXPECT_TRUE(is_archive_directory_name("a\\"));
    EXPECT_FALSE(is_archive_directory_name("a"));
}

}  // namespace
}  // namespace nolt
