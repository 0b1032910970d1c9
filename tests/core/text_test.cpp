/*
 * Pins down the text helpers with literal inputs: UTF-8 checking and repair, ASCII lower-casing,
 * template filling, decimal parsing and Unicode trimming.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nolt {
namespace {

TEST(Text, RepairsEachByteThatStartsNoSequence) {
    EXPECT_TRUE(is_valid_utf8("zażółć \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a UTF-16 surrogate
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // an overlong form
    // The literal is split because \xFF followed directly by b would be read as one longer hex
    // escape.
    EXPECT_EQ(lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // A cut sequence: the lead byte and its one follower are each replaced.
    EXPECT_EQ(lossy_utf8("\xE2\x82" "A"), "\xEF\xBF\xBD\xEF\xBF\xBD" "A");
    EXPECT_EQ(path_text(std::filesystem::path(std::string("/a/\xff/b"))), "/a/\xEF\xBF\xBD/b");
    // The limit counts code points, not bytes: ą takes two bytes, so the two characters kept are
    // three bytes long.
    EXPECT_EQ(first_scalars("ąbć", 2), "ąb");
    EXPECT_EQ(first_scalars("ab", 5), "ab");
}

TEST(Text, LowerCaseAndTemplates) {
    EXPECT_EQ(ascii_lower("AbZ-Ą"), "abz-Ą");
    EXPECT_EQ(fill_template("Brak pola {} w {}.", {"x", "y"}), "Brak pola x w y.");
    // A placeholder left without a value stays in the text.
    EXPECT_EQ(fill_template("{} i {}", {"a"}), "a i {}");
    EXPECT_EQ(fill_template("{", {"a"}), "{");
}

TEST(Text, DecimalNumbersWithoutOverflow) {
    EXPECT_EQ(parse_decimal("0"), 0u);
    EXPECT_EQ(parse_decimal("007"), 7u);
    EXPECT_EQ(parse_decimal("18446744073709551615"), UINT64_MAX);
    // The second entry is UINT64_MAX plus one, the smallest number that must be refused.
    for (const char* bad : {"", "18446744073709551616", "99999999999999999999", "-1", "+1", " 1", "1 ", "1a", "0x1"}) {
        EXPECT_EQ(parse_decimal(bad), std::nullopt) << bad;
    }
}

TEST(Text, TrimsUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space("  Pack  "), "Pack");
    EXPECT_EQ(trim_white_space("\u3000\u00A0\tMój pakiet\u2003\n"), "Mój pakiet");
    EXPECT_EQ(trim_white_space("a  b"), "a  b");
    EXPECT_EQ(trim_white_space(" \u2028 "), "");
    EXPECT_EQ(trim_white_space(""), "");
}

}  // namespace
}  // namespace nolt
