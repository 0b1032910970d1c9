#include "app/download_name.hpp"

#include "core/safe_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace nolt::app {
namespace {

TEST(DownloadName, KeepsGoodNamesAndRepairsBadOnes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nolt-profiles.json", "nolt-profiles.json"},
        {"nolt-diagnostics.json", "nolt-diagnostics.json"},
        {"Skórka gracza.png", "Skórka gracza.png"},
        {"../../.bashrc", ".bashrc"},  // only the last piece
        {"..\\..\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {"a:b*c?d<e>f|g\"h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"tab\tnew\nline.txt", "tab_new_line.txt"},
        {"c1\xC2\x85" "control.txt", "c1_control.txt"},
        {"trailing. . .", "trailing"},
        {"CON.json", "_CON.json"},
        {"lpt1", "_lpt1"},
        {"", "download"},
        {"...", "download"},
        {"bad\xff utf8.json", "bad_ utf8.json"},
    };
    for (const auto& [suggested, expected] : cases) {
        const std::string name = safe_download_name(suggested);
        EXPECT_EQ(name, expected) << suggested;
        EXPECT_TRUE(is_safe_file_name(name)) << name;
    }
}

TEST(DownloadName, LongNamesKeepTheirExtensionAndWholeCharacters) {
    const std::string name = safe_download_name(std::string(100, 'a') + std::string(60, 'x') + "żżżżżżżżżż.json");
    EXPECT_TRUE(is_safe_file_name(name));
    EXPECT_LE(name.size(), kMaxSegmentBytes - 8);
    EXPECT_TRUE(name.ends_with(".json"));
}

TEST(DownloadName, AnOverlongExtensionIsCutWithTheName) {
    // The extension is dropped as such; the name keeps its start, cut to the limit.
    for (const std::string& suggested : {"ab." + std::string(200, 'e'), std::string(100, 'a') + "." + std::string(90, 'e'),
                                         "ż." + std::string(85, 'e') + "żżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżżż"}) {
        const std::string name = safe_download_name(suggested);
        EXPECT_TRUE(is_safe_file_name(name)) << name;
        EXPECT_GE(name.size(), kMaxSegmentBytes - 8 - 1) << name;  // one byte short when a letter straddles the cut
        EXPECT_LE(name.size(), kMaxSegmentBytes - 8);
        EXPECT_TRUE(suggested.starts_with(name)) << name;
    }
}

TEST(DownloadName, TheDeviceNameMarkStaysWithinTheLimit) {
    const std::string name = safe_download_name("LPT5." + std::string(200, 'x'));
    EXPECT_TRUE(name.starts_with("_LPT5.")) << name;
    EXPECT_EQ(name.size(), kMaxSegmentBytes - 8);
    EXPECT_EQ(safe_download_name(name), name);
}

class FreeDownloadPathTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("nolt-downloads-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }
    std::filesystem::path folder_;
};

TEST_F(FreeDownloadPathTest, NeverNamesAnExistingEntry) {
    EXPECT_EQ(free_download_path(folder_, "nolt-profiles.json"), folder_ / "nolt-profiles.json");
    touch("nolt-profiles.json");
    EXPECT_EQ(free_download_path(folder_, "nolt-profiles.json"), folder_ / "nolt-profiles (1).json");
    touch("nolt-profiles (1).json");
    std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "nolt-profiles (2).json");
    EXPECT_EQ(free_download_path(folder_, "nolt-profiles.json"), folder_ / "nolt-profiles (3).json");
    touch("README");
    EXPECT_EQ(free_download_path(folder_, "README"), folder_ / "README (1)");
}

}  // namespace
}  // namespace nolt::app
