// The instance commands through the dispatcher, on a data folder of their own.
#include "app/dispatch.hpp"
#include "answers.hpp"
#include "core/app_paths.hpp"
#include "core/settings.hpp"
#include "game_launch/game_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace nolt::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Points the process-wide settings at a temporary folder and at a small script that serves as the
// desktop opener, so the commands work on real files and the tests can inspect what they did.
class InstanceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the name, which works because TearDown deletes the folder.
        folder_ = fs::temp_directory_path() / ("nolt-app-instances-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "bin");
        opener_ = folder_ / "bin" / "opener";
        // The script appends each argument and a "|" to the file `opened` beside itself, so
        // arguments a and b give "a|b|". The temporary stream closes at the end of this statement,
        // so the script is complete before anything can start it.
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$(dirname \"$0\")/opened\"\n";
        // A file created through a stream is not executable, so the permission has to be added.
        fs::permissions(opener_, fs::perms::owner_all);
        Settings s = settings();
        s.local_data_dir = (folder_ / "data").string();
        s.desktop_opener = opener_.string();
        replace_settings(s);
        // Asked for only after the settings were replaced, so that it can follow the new
        // local_data_dir.
        root_ = *game_root_dir();
    }
    void TearDown() override {
        Settings s = settings();
        // Cleared before the script is deleted, so the settings do not keep naming a missing
        // opener. The data folder setting stays until the next SetUp overwrites it.
        s.desktop_opener.clear();
        replace_settings(s);
        fs::remove_all(folder_);
    }

    // Sends one call as window "main" and returns its result, waiting for asynchronous commands
    // too.
    Result<nlohmann::ordered_json> run(const char* name, const json& args) {
        testing::Answers answers;
        Call call{name, args, "main", "", nullptr, Reply(answers.sink(0))};
        // EXPECT and not ASSERT, because ASSERT macros work only in functions that return void.
        EXPECT_TRUE(dispatch_command(call)) << name;
        return answers.single(0).value;
    }

    // Only `ram` varies, so a test can send a profile that equals the stored one or differs in a
    // single field.
    static json profile(int ram = 4) {
        return {{"id", "alpha"}, {"name", "Survival"}, {"version", "1.21.4"}, {"loader", "Fabric"}, {"ram", ram}};
    }

    fs::path folder_;
    fs::path opener_;
    fs::path root_;
};

TEST_F(InstanceCommands, SyncPrepareListAndSwitch) {
    auto synced = run("nolt_sync_instance", {{"profile", profile()}});
    ASSERT_TRUE(synced) << synced.error();
    EXPECT_TRUE(synced->is_null());
    EXPECT_TRUE(fs::is_regular_file(root_ / "instances/alpha/instance.json"));

    // Relies on the sync above having created the mods folder. The three bytes written here are
    // the "bytes":3 expected below.
    std::ofstream(root_ / "instances/alpha/mods/sodium.jar") << "jar";
    auto info = run("nolt_instance_info", {{"id", "alpha"}});
    ASSERT_TRUE(info) << info.error();
    // Compares the whole text, so the order of the keys is checked along with their values.
    EXPECT_EQ(info->dump(), R"({"path":")" + (root_ / "instances/alpha").string() +
                                R"(","prepared":true,"mods":[{"name":"sodium.jar","bytes":3,"enabled":true,"manageable":true}],"resourcepacks":[],"shaderpacks":[]})");

    // The profile may also come as an array, with its fields in the order id, name, version,
    // loader, ram.
    auto prepared = run("nolt_prepare_instance", {{"profile", json::array({"alpha", "Survival", "1.21.4", "Fabric", 6})}});
    ASSERT_TRUE(prepared) << prepared.error();
    EXPECT_TRUE((*prepared)["prepared"].get<bool>());

    auto switched = run("nolt_set_mod_enabled", {{"id", "alpha"}, {"name", "sodium.jar"}, {"enabled", false}});
    ASSERT_TRUE(switched) << switched.error();
    // Switching a mod off shows in its file name, and the answer already lists the new name.
    EXPECT_EQ((*switched)["mods"][0]["name"], "sodium.jar.disabled");

    EXPECT_EQ(run("nolt_instance_info", {{"id", "a_b"}}).error(), "Nieprawidłowy identyfikator instancji.");
    EXPECT_EQ(run("nolt_sync_instance", {{"profile", {{"id", "CON"}, {"name", "x"}, {"version", "1"}, {"loader", "Vanilla"}, {"ram", 1}}}}).error(),
              "Nieprawidłowe ustawienia instancji.");
    // The rejected id must not leave a folder behind.
    EXPECT_FALSE(fs::exists(root_ / "instances/CON"));
}

TEST_F(InstanceCommands, WhileTheGameIsBusyNothingIsStoredOrSwitched) {
    ASSERT_TRUE(run("nolt_sync_instance", {{"profile", profile()}}));
    std::ofstream(root_ / "instances/alpha/mods/sodium.jar") << "jar";
    ASSERT_TRUE(game_launch::begin_launch("alpha"));
    // The same profile as the stored one is still answered while the game is busy; the next call
    // changes ram from 4 to 8 and is refused.
    const auto unchanged = run("nolt_prepare_instance", {{"profile", profile()}});
    const auto changed = run("nolt_prepare_instance", {{"profile", profile(8)}});
    // Refused although the mod is already enabled: unlike the prepare command, this one makes no
    // exception for a request that changes nothing.
    const auto same_state = run("nolt_set_mod_enabled", {{"id", "alpha"}, {"name", "sodium.jar"}, {"enabled", true}});
    const auto switched = run("nolt_set_mod_enabled", {{"id", "alpha"}, {"name", "sodium.jar"}, {"enabled", false}});
    const auto synced = run("nolt_sync_instance", {{"profile", profile(5)}});
    // Ends the busy state before the first assertion on the results, because a failed ASSERT
    // returns at once and would leave later tests with a running launch.
    game_launch::mark_launch_failed();

    ASSERT_TRUE(unchanged) << unchanged.error();
    EXPECT_TRUE((*unchanged)["prepared"].get<bool>());
    EXPECT_EQ(changed.error(), "Najpierw zamknij Minecraft.");
    EXPECT_EQ(same_state.error(), "Najpierw zamknij Minecraft.");
    EXPECT_EQ(switched.error(), "Najpierw zamknij Minecraft.");
    EXPECT_TRUE(fs::exists(root_ / "instances/alpha/mods/sodium.jar"));
    // The start-up sync does not consult the game state.
    ASSERT_TRUE(synced) << synced.error();
    std::ifstream stored(root_ / "instances/alpha/instance.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(stored), {}).find("\"ram\": 5"), std::string::npos);
}

TEST_F(InstanceCommands, OpenFolderStartsTheOpenerWithTheFolder) {
    // Nothing has been synced yet, so there is no folder to open.
    EXPECT_EQ(run("nolt_open_instance_folder", {{"id", "alpha"}, {"kind", "mods"}}).error(),
              "Najpierw przygotuj katalog instancji.");
    ASSERT_TRUE(run("nolt_sync_instance", {{"profile", profile()}}));
    const auto opened = run("nolt_open_instance_folder", {{"id", "alpha"}, {"kind", "mods"}});
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(opened->is_null());
    std::ifstream record(folder_ / "bin/opened");
    // One path and one "|" prove that the opener ran once with a single argument. There is no wait
    // here: the test relies on the script having finished by the time the answer arrives.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), (root_ / "instances/alpha/mods").string() + "|");
}

}  // namespace
}  // namespace nolt::app
