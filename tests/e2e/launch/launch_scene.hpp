// A launch scene for end-to-end tests: nolt-harness runs the real core; the
// fake world plays Mojang, Adoptium and the sign-in services; the stand-in
// browser signs in; the fake runtime's java executable plays the game (see
// GameBehaviour in fakeworld/adoptium_world.hpp) and records the command line
// it was given. The steps a player takes before Play are its helpers.
#pragma once
#include "core/random_token.hpp"
#include "e2e/harness_driver.hpp"
#include "fakeworld/account_world.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/mojang_world.hpp"
#include "fakeworld/scripted_game.hpp"
#include "support/temp_folder.hpp"
#include "support/keyring_session.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace nolt::e2e {

inline constexpr const char* kJavaVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH",
                                                 "JAVA_HOME"};

using ::nolt::testing::keyring_available;

inline fakeworld::MojangSpec vanilla_spec() {
    fakeworld::MojangSpec spec;
    spec.version = "1.21.4";
    spec.assets = 6;
    return spec;
}

// One launch world: the services, a harness whose long waits are short, and
// the steps a player takes before Play.
class LaunchScene : public ::testing::Test {
protected:
    explicit LaunchScene(fakeworld::MojangSpec spec = vanilla_spec()) : mojang_(std::move(spec)) {}

    void SetUp() override {
        // The launcher's own environment carries every Java variable; the game must get none.
        for (const char* name : kJavaVariables) ::setenv(name, "-Dleaked=1", 1);
        mojang_.serve(world_);
        adoptium_.serve();
        start_harness();
    }
    void TearDown() override {
        for (const char* name : kJavaVariables) ::unsetenv(name);
        adoptium_.kill_games();
        if (harness_) {
            EXPECT_EQ(harness_->finish(), 0);
        }
    }

    void start_harness() {
        const std::filesystem::path script = world_.folder() / "browser.sh";
        std::ofstream(script) << "#!/bin/sh\nexec '" << NOLT_TEST_BROWSER_PATH << "' --settings '"
                              << world_.write_settings_file().string() << "' --log '"
                              << (world_.folder() / "browser.log").string() << "' \"$@\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        nlohmann::json extra = {{"oauth_client_id", fakeworld::AccountWorld::kClientId},
                            {"browserProgram", script.string()},
                            {"javaTestLimitMs", 5000},
                            {"gameFilesWaitMs", 5000},
                            {"queuePollMs", 20},
                            // A keyring entry of this test's own.
                            {"vaultService", "dev.nolt.client.session.launch-" + random_token_b64()}};
        nlohmann::json all = extra;
        all.update(extra_settings());
        const std::string members = all.dump();
        HarnessDriver::Options options;
        options.settings_file = world_.write_settings_file(members.substr(1, members.size() - 2));
        options.data_dir = data_;
        harness_ = std::make_unique<HarnessDriver>(options, world_.folder() / "harness.stderr");
    }

    // Settings a test adds to the harness's (same keys win).
    virtual nlohmann::json extra_settings() const { return nlohmann::json::object(); }

    std::filesystem::path game_root() const { return data_ / "dev.nolt.client" / "minecraft"; }
    std::filesystem::path instance_folder(const std::string& id) const { return game_root() / "instances" / id; }

    nlohmann::json ok(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
        const nlohmann::json answer = harness_->call(command, args, std::chrono::seconds(120));
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", nlohmann::json());
    }
    std::string err(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
        const nlohmann::json answer = harness_->call(command, args, std::chrono::seconds(120));
        EXPECT_TRUE(answer.contains("err")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // Submits a queue job and waits for the queue to finish it.
    nlohmann::json run_job(const std::string& kind, const std::string& version) {
        const nlohmann::json job = ok("nolt_queue_submit", {{"kind", kind}, {"version", version}});
        const auto jobs = harness_->poll(
            "nolt_queue_status",
            [](const nlohmann::json& list) {
                if (list.empty()) return false;
                const std::string state = list.back()["state"];
                return state == "done" || state == "error" || state == "cancelled";
            },
            std::chrono::seconds(180), std::chrono::milliseconds(20));
        EXPECT_TRUE(jobs) << jobs.error();
        return jobs && !jobs->empty() ? jobs->back() : nlohmann::json();
    }

    void install_game(const std::string& kind = "vanilla") {
        ASSERT_EQ(run_job(kind, mojang_.spec().version)["state"], "done");
    }
    void install_java(const std::string& major) { ASSERT_EQ(run_job("java", major)["state"], "done"); }
    void sign_in() {
        const nlohmann::json status = ok("nolt_account_sign_in");
        ASSERT_EQ(status.value("signedIn", false), true) << status.dump();
    }
    void prepare(const std::string& id, const std::string& loader = "Vanilla", int ram = 4) {
        ok("nolt_prepare_instance",
           {{"profile", {{"id", id}, {"name", "Test " + id}, {"version", mojang_.spec().version}, {"loader", loader}, {"ram", ram}}}});
    }
    // Everything a vanilla launch needs.
    void ready_vanilla(const std::string& id, const std::string& java_major = "") {
        install_game();
        install_java(java_major);
        sign_in();
        prepare(id);
    }

    nlohmann::json game_status() { return ok("nolt_game_status"); }
    nlohmann::json wait_for_game_end() {
        const auto status = harness_->poll(
            "nolt_game_status", [](const nlohmann::json& s) { return s["state"] == "exited" || s["state"] == "error"; }, std::chrono::seconds(60), std::chrono::milliseconds(20));
        EXPECT_TRUE(status) << status.error();
        return status ? *status : nlohmann::json();
    }
    fakeworld::RecordedGame recorded(const std::string& id) {
        std::optional<fakeworld::RecordedGame> game;
        EXPECT_TRUE(testing::wait_until([&] { return (game = fakeworld::read_recorded_game(instance_folder(id))).has_value(); }, std::chrono::seconds(60)))
            << "the game recorded nothing";
        return game.value_or(fakeworld::RecordedGame{});
    }

    std::vector<std::string> natives_folders(const std::string& id) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(instance_folder(id) / "nolt-natives", ec)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // The arguments the launch must give a vanilla game of this world.
    std::vector<std::string> expected_vanilla_arguments(const fakeworld::RecordedGame& game, const std::string& id, int ram,
                                                        const std::vector<std::string>& loader_libraries = {},
                                                        const std::string& main_class = "net.minecraft.client.main.Main") {
        std::string natives_folder;
        for (const auto& a : game.arguments) {
            if (a.starts_with("-Djava.library.path=")) natives_folder = a.substr(20);
        }
        const std::filesystem::path root = game_root();
        std::vector<std::string> classpath = loader_libraries;
        for (const auto& file : mojang_.files()) {
            if (file.path.starts_with("libraries/")) classpath.push_back((root / file.path).string());
        }
        // Libraries in document order: the world names them lib0, lib1, ... which sorts the same.
        std::string joined;
        for (const auto& entry : classpath) joined += entry + ":";
        joined += (root / "versions" / mojang_.spec().version / (mojang_.spec().version + ".jar")).string();
        std::vector<std::string> args = {
            "-Xmx" + std::to_string(ram) + "G",
            "-Djava.library.path=" + natives_folder,
            "-Djna.tmpdir=" + natives_folder,
            "-Dorg.lwjgl.system.SharedLibraryExtractPath=" + natives_folder,
            "-Dio.netty.native.workdir=" + natives_folder,
            "-Dminecraft.launcher.brand=NOLT",
            "-Dminecraft.launcher.version=1.0.0",
        };
        if (mojang_.spec().logging) {
            args.push_back("-Dlog4j.configurationFile=" + (root / "assets/log_configs/client-1.21.2.xml").string());
        }
        const std::vector<std::string> rest = {"-cp",
                                               joined,
                                               main_class,
                                               "--username",
                                               fakeworld::AccountWorld::kProfileName,
                                               "--version",
                                               mojang_.spec().version,
                                               "--gameDir",
                                               instance_folder(id).string(),
                                               "--assetsDir",
                                               (root / "assets").string(),
                                               "--assetIndex",
                                               mojang_.spec().asset_index_id,
                                               "--uuid",
                                               fakeworld::AccountWorld::kProfileId};
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    }

    fakeworld::FakeWorld world_;
    fakeworld::MojangWorld mojang_;
    fakeworld::AdoptiumWorld adoptium_{world_};
    fakeworld::AccountWorld accounts_{world_, fakeworld::AccountWorld::kClientId};
    std::filesystem::path data_ = world_.folder() / "data";
    std::unique_ptr<HarnessDriver> harness_;
};

// Checks the recorded command line against the launcher's table, up to the
// access token (whose value the fake services chose), then the tail.
inline void expect_command_line(const fakeworld::RecordedGame& game, const std::vector<std::string>& head,
                         const std::vector<std::string>& tail) {
    ASSERT_GE(game.arguments.size(), head.size() + 2 + tail.size());
    EXPECT_EQ(std::vector<std::string>(game.arguments.begin(), game.arguments.begin() + head.size()), head);
    EXPECT_EQ(game.arguments[head.size()], "--accessToken");
    EXPECT_TRUE(game.arguments[head.size() + 1].starts_with("fake-")) << game.arguments[head.size() + 1];
    EXPECT_EQ(std::vector<std::string>(game.arguments.begin() + head.size() + 2, game.arguments.end()), tail);
}

}  // namespace nolt::e2e
