/*
 * Writes small JSON files to the temporary folder and loads them, to pin which members are read,
 * which defaults stay and which contents are refused.
 */
#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nolt {
namespace {

std::filesystem::path write_temp(const std::string& text) {
    // The process id keeps parallel test processes apart. Within one process each call reuses the
    // same path, so a file must be loaded before the next one is written.
    auto path = std::filesystem::temp_directory_path() / ("nolt-settings-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(Settings, DefaultsAreTheServicesOwnHosts) {
    const Settings s;
    EXPECT_EQ(s.mojang_meta_host, "piston-meta.mojang.com");
    EXPECT_EQ(s.modrinth_api_host, "api.modrinth.com");
    EXPECT_TRUE(s.ca_file.empty());
    EXPECT_TRUE(s.connect_to.empty());
}

TEST(Settings, FileOverridesNamedMembersAndKeepsTheRest) {
    auto path = write_temp(R"({"caFile":"/tmp/ca.pem","connectTo":[":443:127.0.0.1:9999"],"dataDir":"/tmp/d","mojang_meta_host":"meta.test"})");
    auto s = load_settings_file(path);
    ASSERT_TRUE(s.has_value()) << s.error();
    EXPECT_EQ(s->ca_file, "/tmp/ca.pem");
    EXPECT_EQ(s->connect_to, std::vector<std::string>{":443:127.0.0.1:9999"});
    EXPECT_EQ(s->local_data_dir, "/tmp/d");
    EXPECT_EQ(s->mojang_meta_host, "meta.test");
    EXPECT_EQ(s->mojang_data_host, "piston-data.mojang.com");
    std::filesystem::remove(path);
}

TEST(Settings, DiscordPipeFolderAndTimingsComeFromTheFile) {
    auto path = write_temp(R"({"discordPipeDir":"/tmp/pipes","discordTickMs":50,"discordRetryMs":700})");
    auto s = load_settings_file(path);
    ASSERT_TRUE(s.has_value()) << s.error();
    EXPECT_EQ(s->discord_pipe_dir, "/tmp/pipes");
    EXPECT_EQ(s->discord_tick_ms, 50u);
    EXPECT_EQ(s->discord_retry_ms, 700u);
    EXPECT_EQ(s->discord_resend_ms, 20000u);
    std::filesystem::remove(path);
}

TEST(Settings, BadFilesAreRefused) {
    // Timings must be whole numbers above zero, and 3600001 is one millisecond over an hour. An
    // unknown member refuses the whole file, so a misspelt name cannot pass unnoticed.
    for (const char* text : {"[]", "{", R"({"nope":"x"})", R"({"caFile":3})", R"({"connectTo":"x"})", R"({"connectTo":[1]})",
                             R"({"discordTickMs":0})", R"({"discordTickMs":-5})", R"({"discordRetryMs":1.5})",
                             R"({"discordResendMs":"20"})", R"({"discordTickMs":3600001})"}) {
        auto path = write_temp(text);
        EXPECT_FALSE(load_settings_file(path).has_value()) << text;
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace nolt
