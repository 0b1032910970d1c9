/*
 * Checks two name predicates, a strict one for path segments and a wider one for file names, and
 * the splitter that applies the strict rule to each piece of a text. A table fixes the answers for
 * single names. Generated spellings then cover the reserved device names in all mixes of upper and
 * lower case, with and without extensions.
 */
#include "core/safe_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolt {
namespace {

// One text with the answer expected from each predicate. No row is accepted as strict yet refused
// as a file name, so the strict rule stays the narrower one.
struct NameCase {
    std::string text;
    bool strict;     // is_safe_path_segment
    bool file_name;  // is_safe_file_name
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Every spelling of `word` with its ASCII letters in upper or lower case.
std::vector<std::string> every_case(const std::string& word) {
    // Positions of ASCII letters only: digits, '$' and the UTF-8 bytes of superscripts stay as
    // they are and do not multiply the spellings.
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((word[i] >= 'A' && word[i] <= 'Z') || (word[i] >= 'a' && word[i] <= 'z')) letters.push_back(i);
    }
    std::vector<std::string> out;
    // Each mask is one spelling, and bit k sets the case of the k-th letter. "COM1" has three
    // letters and so 8 masks; mask 5 (binary 101) gives "CoM1". A word without letters comes back
    // once, unchanged.
    for (std::size_t mask = 0; mask < (std::size_t{1} << letters.size()); ++mask) {
        std::string spelling = word;
        for (std::size_t bit = 0; bit < letters.size(); ++bit) {
            char& c = spelling[letters[bit]];
            const bool upper = (mask >> bit) & 1;
            if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        out.push_back(spelling);
    }
    return out;
}

TEST(SafeName, RulesAgreeWithTheTable) {
    // The columns differ for names with inner or leading spaces, '$' or non-ASCII characters,
    // which only the file-name rule accepts. A device name is judged by the part before the first
    // dot, less its trailing white space: "nul.tar.gz" and "CON .txt" are refused, "console.txt"
    // passes. The row with a zero byte gives its length, 8, because a plain literal would end at
    // "nul".
    const std::vector<NameCase> cases = {
        {"a", true, true},
        {"a.b-c_d+e", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"name.", false, false},
        {"name..", false, false},
        {".hidden", true, true},
        {"...x", true, true},
        {repeat('a', 180), true, true},
        {repeat('a', 181), false, false},
        // 90 two-byte characters are 180 bytes; 91 are 182.
        {[] { std::string s; for (int i = 0; i < 90; ++i) s += "\xC3\xA9"; return s; }(), false, true},
        {[] { std::string s; for (int i = 0; i < 91; ++i) s += "\xC3\xA9"; return s; }(), false, false},
        {"with space", false, true},
        {"ends with space ", false, false},
        {" leading", false, true},
        {"CON .txt", false, false},
        {"CON\xC2\xA0.txt", false, false},       // NO-BREAK SPACE is White_Space
        {"CON\xE3\x80\x80.txt", false, false},   // IDEOGRAPHIC SPACE
        {"CON\xE2\x80\x8B.txt", false, true},    // ZERO WIDTH SPACE is not White_Space
        {"con", false, false},
        {"Con.txt", false, false},
        {"nul.tar.gz", false, false},
        {"LPT9", false, false},
        {"aux", false, false},
        {"console.txt", true, true},
        {"com0", true, true},
        {"COM10", true, true},
        {"lpt", true, true},
        {"conx", true, true},
        {"xcon", true, true},
        {"COM\xC2\xB9.log", false, false},
        {"lpt\xC2\xB3", false, false},
        {"COM\xC2\xB4", false, true},  // ´ is no superscript digit
        {"COM\xE2\x81\xB4", false, true},  // superscript four is not a device
        {"CONIN$", false, false},
        {"conout$.txt", false, false},
        {"conin$x", false, true},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"c:", false, false},
        {"tab\there", false, false},
        {std::string("nul\0byte", 8), false, false},
        {"del\x7F", false, false},
        {"next\xC2\x85line", false, false},  // U+0085
        {"ctl\xC2\x9F", false, false},        // U+009F
        {"ok\xC2\xA0space", false, true},     // U+00A0 is no control character
        {"pipe|", false, false},
        {"q?", false, false},
        {"star*", false, false},
        {"quote\"", false, false},
        {"<angle>", false, false},
        {"Zażółć gęślą jaźń.txt", false, true},
        {"\xD0\xBC\xD0\xBE\xD0\xB4.jar", false, true},  // Cyrillic
        {"\xE6\xA8\xA1\xE7\xB5\x84.zip", false, true},  // CJK
        {"\xF0\x9F\x98\x80.png", false, true},          // emoji, 4-byte UTF-8
        {"bad\xC3", false, false},                      // cut-off sequence
        {"bad\xC0\xAF", false, false},                  // over-long '/'
        {"bad\xED\xA0\x80", false, false},              // UTF-16 surrogate
        {"bad\xFF", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_safe_path_segment(c.text), c.strict) << "strict: " << c.text;
        EXPECT_EQ(is_safe_file_name(c.text), c.file_name) << "file name: " << c.text;
    }
}

TEST(SafeName, ReservedDeviceNamesAreRefusedInEveryCase) {
    std::vector<std::string> both = {"CON", "PRN", "AUX", "NUL"};
    // Starts at 1 because "com0" is an ordinary name in the table above.
    for (int i = 1; i <= 9; ++i) {
        both.push_back("COM" + std::to_string(i));
        both.push_back("LPT" + std::to_string(i));
    }
    // The strict rule refuses these for their characters already, as it does "conin$x", which is
    // no device name; so only the file-name rule is asked here.
    const std::vector<std::string> file_name_only = {"COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9",
                                                     "LPT\xC2\xB2", "LPT\xC2\xB3", "CONIN$",      "CONOUT$"};
    for (const auto& stem : both) {
        for (const auto& spelling : every_case(stem)) {
            // The empty suffix tests the bare stem, and ".tar.gz" shows that further dots do not
            // hide it.
            for (const std::string suffix : {"", ".txt", ".tar.gz"}) {
                EXPECT_FALSE(is_safe_path_segment(spelling + suffix)) << spelling + suffix;
                EXPECT_FALSE(is_safe_file_name(spelling + suffix)) << spelling + suffix;
                EXPECT_FALSE(is_safe_file_name(spelling + " \t" + suffix)) << spelling + suffix;
            }
            // One more letter on either side makes an ordinary name, so a match on the mere
            // beginning or end of a name would fail here.
            EXPECT_TRUE(is_safe_path_segment(spelling + "x")) << spelling;
            EXPECT_TRUE(is_safe_file_name("x" + spelling + ".txt")) << spelling;
        }
    }
    for (const auto& stem : file_name_only) {
        for (const auto& spelling : every_case(stem)) {
            EXPECT_FALSE(is_safe_file_name(spelling)) << spelling;
            EXPECT_FALSE(is_safe_file_name(spelling + ".log")) << spelling;
            EXPECT_TRUE(is_safe_file_name(spelling + "x.log")) << spelling;
        }
    }
}

TEST(SafeName, AnyBadSegmentKeepsEmptyPieces) {
    struct Case {
        std::string text;
        char separator;
        bool bad;
    };
    // An empty piece is bad, which refuses a leading, trailing or doubled separator and the empty
    // text. "a/b c" is bad although a file name may hold a space, since pieces follow the strict
    // rule. Split at '.', "org/example" is a single piece and fails for its slash.
    const std::vector<Case> cases = {
        {"a/b.c/d", '/', false},
        {"a", '/', false},
        {"", '/', true},
        {"/a", '/', true},
        {"a/", '/', true},
        {"a//b", '/', true},
        {"a/./b", '/', true},
        {"a/../b", '/', true},
        {"a/con/b", '/', true},
        {"a/b c", '/', true},
        {"net.fabricmc", '.', false},
        {"org.ow2.asm", '.', false},
        {"net..fabricmc", '.', true},
        {".net", '.', true},
        {"net.", '.', true},
        {"org.nul", '.', true},
        {"org/example", '.', true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(any_bad_segment(c.text, c.separator), c.bad) << c.text << " split at " << c.separator;
    }
}

}  // namespace
}  // namespace nolt
