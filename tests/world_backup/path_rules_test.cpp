/*
 * Checks which names and relative paths a backup may hold. One function judges a single name,
 * another a whole path with slashes, and a third joins a valid path to a base folder or returns an
 * error. The path rule includes the name rule: a/con/b fails because of its middle part.
 */
#include "world_backup/path_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nolt::world_backup {
namespace {

TEST(BackupNameRule, JudgesEachNameAsTheDesktopWould) {
    // Device names are refused in any letter case, with an extension, and with white space before
    // the dot, so "con .dat" counts as con. Longer words and the digit 0 pass, while superscript 2
    // and 3 count like plain digits.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"level.dat", true},
        {"Świat Żółwia ąęłńóść", true},
        {"", false},
        {".", false},
        {"..", false},
        {"name ", false},
        {"name.", false},
        {"con", false},
        {"CON.txt", false},
        {"con .dat", false},
        {"nul\u2003.dat", false},  // trailing Unicode white space before the dot
        {"CONSOLE", true},
        {"nul-world", true},
        {"COM0", true},
        {"LPT0.txt", true},
        {"com9.log", false},
        {"LPT\u00B2.zip", false},
        {"lpt\u00B3", false},
        {"conin$", false},
        {"CONOUT$.x", false},
        {"a:b", false},
        {"a\"b", false},
        {"a*b", false},
        {"a<b", false},
        {"a>b", false},
        {"a?b", false},
        {"a\\b", false},
        {"a|b", false},
        {"a/b", false},
        {"tab\there", false},
        {"del\x7F", false},
        {"c1\u0085", false},
        {"bad\xFF", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(is_valid_name_segment(name), valid) << name;
}

TEST(BackupNameRule, CountsCharactersNotBytes) {
    std::string name;
    // Each ż is two bytes in UTF-8, so 255 of them take 510 bytes and still pass.
    for (int i = 0; i < 255; ++i) name += "ż";
    EXPECT_TRUE(is_valid_name_segment(name));
    EXPECT_FALSE(is_valid_name_segment(name + "ż"));
}

TEST(BackupPathRule, LimitsBytesSegmentsAndEmptyParts) {
    // Grows from 200 by 201 a round: 401, 602, 803, 1004. The tail then adds a slash and 19
    // letters to reach 1024. No segment is near 255 characters, so only the byte limit is tested.
    std::string path_1024 = std::string(200, 'a');
    while (path_1024.size() + 201 <= 1024) path_1024 += "/" + std::string(200, 'a');
    path_1024 += "/" + std::string(1024 - path_1024.size() - 1, 'b');
    ASSERT_EQ(path_1024.size(), 1024u);
    EXPECT_TRUE(is_valid_backup_path(path_1024));
    EXPECT_FALSE(is_valid_backup_path(path_1024 + "c"));

    // Only 127 bytes long, so the number of segments decides.
    std::string segments_64 = "a";
    for (int i = 1; i < 64; ++i) segments_64 += "/a";
    EXPECT_TRUE(is_valid_backup_path(segments_64));
    EXPECT_FALSE(is_valid_backup_path(segments_64 + "/a"));

    for (const char* bad : {"", "/a", "a/", "a//b", "a/../b", "a/con/b"}) EXPECT_FALSE(is_valid_backup_path(bad)) << bad;
    EXPECT_TRUE(is_valid_backup_path("świat/region/r.0.0.mca"));
}

TEST(BackupPathRule, JoinsOnlyPathsThatPass) {
    EXPECT_EQ(join_backup_path("/root", "a/b/c.dat").value(), std::filesystem::path("/root/a/b/c.dat"));
    EXPECT_EQ(join_backup_path("/root", "a/../b").error(), kBadBackupPathMessage);
    EXPECT_EQ(join_backup_path("/root", "").error(), kBadBackupPathMessage);
}

}  // namespace
}  // namespace nolt::world_backup
