/*
 * Runs is_supported_game_version over a table of texts: 1.20 and 1.21 pass, alone or followed by a
 * dot and one to three digits, so 1.20.999 passes and 1.21.1000 does not.
 */
#include "core/game_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolt {
namespace {

TEST(GameVersion, AcceptsExactlyTheSupportedForms) {
    // The last row gives its length, 5, so the text keeps its NUL; a plain literal would end at
    // 1.21 and be accepted.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1.20", true},      {"1.21", true},       {"1.20.1", true},    {"1.21.4", true},
        {"1.21.11", true},   {"1.20.999", true},   {"1.20.0", true},    {"1.21.00", true},
        {"1.21.007", true},  {"1.20.", false},     {"1.21.1000", false}, {"1.19.4", false},
        {"1.22", false},     {"1.2", false},       {"1.210", false},    {"1.21-pre1", false},
        {"1.21.4-rc1", false}, {"1.21.x", false},  {"24w14a", false},   {" 1.21.4", false},
        {"1.21.4 ", false},  {"", false},          {"1.21.4.1", false}, {"1.21..1", false},
        {"1.21.\xD9\xA1", false},  // ARABIC-INDIC DIGIT ONE is not an ASCII digit
        {"2.20", false},     {"1,21", false},      {std::string("1.21\0", 5), false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(is_supported_game_version(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace nolt
