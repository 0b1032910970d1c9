// The game launch end to end: nolt-harness runs the real core; the fake world
// plays Mojang, Adoptium, the loader services and the sign-in services; the
// stand-in browser signs in; the fake runtime's java executable plays the
// game (see GameBehaviour) and records the command line it was given.
#include "e2e/harness_driver.hpp"
#include "fakeworld/account_world.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/loader_services.hpp"
#include "fakeworld/mojang_world.hpp"
#include "fakeworld/scripted_game.hpp"
#include "support/temp_folder.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace nolt::e2e {
namespace {

using fakeworld::AccountWorld;
using fakeworld::AdoptiumWorld;
using fakeworld::FakeWorld;
using fakeworld::GameBehaviour;
using fakeworld::LoaderService;
using fakeworld::LoaderServices;
using fakeworld::MojangSpec;
using fakeworld::MojangWorld;
using fakeworld::RecordedGame;
using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kAlreadyRunning = "Minecraft jest już uruchamiany lub działa.";
constexpr const char* kJavaVariables[] = {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH", "JAVA_HOME"};

bool keyring_available() { return std::getenv("NOLT_IN_DBUS") != nullptr; }

#define REQUIRE_KEYRING()                                                                                  \
    if (!keyring_available()) GTEST_SKIP() << "signing in needs the D-Bus session with an unlocked keyring of scripts/test"

MojangSpec vanilla_spec() {
    MojangSpec spec;
    spec.version = "1.21.4";
    spec.assets = 6;
    return spec;
}

// One launch world: the services, a harness whose long waits are short, and
// the steps a player takes before Play.
class LaunchEndToEnd : public ::testing::Test {
protected:
    explicit LaunchEndToEnd(MojangSpec spec = vanilla_spec()) : mojang_(std::move(spec)) {}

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
        const fs::path script = world_.folder() / "browser.sh";
        std::ofstream(script) << "#!/bin/sh\nexec '" << NOLT_TEST_BROWSER_PATH << "' --settings '"
                              << world_.write_settings_file().string() << "' --log '"
                              << (world_.folder() / "browser.log").string() << "' \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        const json extra = {{"oauth_client_id", AccountWorld::kClientId},
                            {"browserProgram", script.string()},
                            {"javaTestLimitMs", 5000},
                            {"gameFilesWaitMs", 5000},
                            {"queuePollMs", 20}};
        const std::string members = extra.dump();
        HarnessDriver::Options options;
        options.settings_file = world_.write_settings_file(members.substr(1, members.size() - 2));
        options.data_dir = data_;
        harness_ = std::make_unique<HarnessDriver>(options, world_.folder() / "harness.stderr");
    }

    fs::path game_root() const { return data_ / "dev.nolt.client" / "minecraft"; }
    fs::path instance_folder(const std::string& id) const { return game_root() / "instances" / id; }

    json ok(const std::string& command, const json& args = json::object()) {
        const json answer = harness_->call(command, args, 120s);
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", json());
    }
    std::string err(const std::string& command, const json& args = json::object()) {
        const json answer = harness_->call(command, args, 120s);
        EXPECT_TRUE(answer.contains("err")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // Submits a queue job and waits for the queue to finish it.
    json run_job(const std::string& kind, const std::string& version) {
        const json job = ok("nolt_queue_submit", {{"kind", kind}, {"version", version}});
        const auto jobs = harness_->poll(
            "nolt_queue_status",
            [](const json& list) {
                if (list.empty()) return false;
                const std::string state = list.back()["state"];
                return state == "done" || state == "error" || state == "cancelled";
            },
            180s, 20ms);
        EXPECT_TRUE(jobs) << jobs.error();
        return jobs && !jobs->empty() ? jobs->back() : json();
    }

    void install_game(const std::string& kind = "vanilla") {
        ASSERT_EQ(run_job(kind, mojang_.spec().version)["state"], "done");
    }
    void install_java(const std::string& major) { ASSERT_EQ(run_job("java", major)["state"], "done"); }
    void sign_in() {
        const json status = ok("nolt_account_sign_in");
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

    json game_status() { return ok("nolt_game_status"); }
    json wait_for_game_end() {
        const auto status = harness_->poll(
            "nolt_game_status", [](const json& s) { return s["state"] == "exited" || s["state"] == "error"; }, 60s, 20ms);
        EXPECT_TRUE(status) << status.error();
        return status ? *status : json();
    }
    RecordedGame recorded(const std::string& id) {
        std::optional<RecordedGame> game;
        EXPECT_TRUE(testing::wait_until([&] { return (game = fakeworld::read_recorded_game(instance_folder(id))).has_value(); }, 60s))
            << "the game recorded nothing";
        return game.value_or(RecordedGame{});
    }

    std::vector<std::string> natives_folders(const std::string& id) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(instance_folder(id) / "nolt-natives", ec)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    // The arguments the launch must give a vanilla game of this world.
    std::vector<std::string> expected_vanilla_arguments(const RecordedGame& game, const std::string& id, int ram,
                                                        const std::vector<std::string>& loader_libraries = {},
                                                        const std::string& main_class = "net.minecraft.client.main.Main") {
        std::string natives_folder;
        for (const auto& a : game.arguments) {
            if (a.starts_with("-Djava.library.path=")) natives_folder = a.substr(20);
        }
        const fs::path root = game_root();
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
                                               AccountWorld::kProfileName,
                                               "--version",
                                               mojang_.spec().version,
                                               "--gameDir",
                                               instance_folder(id).string(),
                                               "--assetsDir",
                                               (root / "assets").string(),
                                               "--assetIndex",
                                               mojang_.spec().asset_index_id,
                                               "--uuid",
                                               AccountWorld::kProfileId};
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    }

    FakeWorld world_;
    MojangWorld mojang_;
    AdoptiumWorld adoptium_{world_};
    AccountWorld accounts_{world_, AccountWorld::kClientId};
    fs::path data_ = world_.folder() / "data";
    std::unique_ptr<HarnessDriver> harness_;
};

// Checks the recorded command line against the launcher's table, up to the
// access token (whose value the fake services chose), then the tail.
void expect_command_line(const RecordedGame& game, const std::vector<std::string>& head,
                         const std::vector<std::string>& tail) {
    ASSERT_GE(game.arguments.size(), head.size() + 2 + tail.size());
    EXPECT_EQ(std::vector<std::string>(game.arguments.begin(), game.arguments.begin() + head.size()), head);
    EXPECT_EQ(game.arguments[head.size()], "--accessToken");
    EXPECT_TRUE(game.arguments[head.size() + 1].starts_with("fake-")) << game.arguments[head.size() + 1];
    EXPECT_EQ(std::vector<std::string>(game.arguments.begin() + head.size() + 2, game.arguments.end()), tail);
}

TEST_F(LaunchEndToEnd, AVanillaGameRunsAndExitsAndTheQueueTakesWorkAgain) {
    REQUIRE_KEYRING();
    ready_vanilla("alpha");
    EXPECT_EQ(game_status(), json::parse(R"({"state":"idle","instance":null,"exitCode":null,"preparationMs":null,"startedAt":null,"playedMs":null})"));
    adoptium_.set_game_behaviour({GameBehaviour::Kind::wait, 0});

    const json started = ok("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}});
    EXPECT_EQ(started["state"], "running");
    EXPECT_EQ(started["instance"], "alpha");
    EXPECT_TRUE(started["preparationMs"].is_number_unsigned());
    EXPECT_TRUE(started["startedAt"].is_number_unsigned());
    EXPECT_TRUE(started["exitCode"].is_null());
    EXPECT_TRUE(started["playedMs"].is_null());

    const RecordedGame game = recorded("alpha");
    EXPECT_EQ(game.classpath_check, "ok");
    EXPECT_EQ(game.natives_state, "empty");
    expect_command_line(game, expected_vanilla_arguments(game, "alpha", 4),
                        {"--userType", "msa", "--versionType", "release"});
    for (const char* name : kJavaVariables) EXPECT_FALSE(game.environment.contains(name)) << name;
    ASSERT_EQ(natives_folders("alpha").size(), 1u);
    EXPECT_EQ(natives_folders("alpha")[0].size(), 43u);

    // While it runs: the queue refuses work, a second launch is refused.
    EXPECT_EQ(err("nolt_queue_submit", {{"kind", "java"}, {"version", "17"}}), "Poczekaj na zakończenie kontroli instancji.");
    EXPECT_EQ(err("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}}), kAlreadyRunning);
    EXPECT_EQ(game_status()["state"], "running");

    adoptium_.release_game();
    const json ended = wait_for_game_end();
    EXPECT_EQ(ended["state"], "exited");
    EXPECT_EQ(ended["exitCode"], 0);
    EXPECT_EQ(ended["instance"], "alpha");
    EXPECT_EQ(ended["startedAt"], started["startedAt"]);
    EXPECT_TRUE(ended["playedMs"].is_number_unsigned());
    // The natives folder went with the game; the queue takes a submit again.
    EXPECT_TRUE(natives_folders("alpha").empty());
    EXPECT_EQ(run_job("java", "17")["state"], "done");
}

TEST_F(LaunchEndToEnd, AGameThatFailsOrIsKilledEndsInError) {
    REQUIRE_KEYRING();
    ready_vanilla("alpha");
    struct Case {
        GameBehaviour behaviour;
        int code;
    };
    const Case cases[] = {
        {{GameBehaviour::Kind::exit, 3}, 3},
        {{GameBehaviour::Kind::signal, 0, "TERM"}, 128 + 15},
        {{GameBehaviour::Kind::signal, 0, "KILL"}, 128 + 9},
    };
    for (const Case& c : cases) {
        fakeworld::forget_recorded_game(instance_folder("alpha"));
        adoptium_.set_game_behaviour(c.behaviour);
        ASSERT_EQ(ok("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}})["instance"], "alpha");
        const json ended = wait_for_game_end();
        EXPECT_EQ(ended["state"], "error") << c.code;
        EXPECT_EQ(ended["exitCode"], c.code);
        EXPECT_TRUE(ended["playedMs"].is_number_unsigned());
        EXPECT_TRUE(natives_folders("alpha").empty());
    }
}


// A launch that fails after it began reads "error" with no instance, and
// the queue is free again: each refusal is followed by a preflight, which
// needs the queue's hold.
TEST_F(LaunchEndToEnd, RefusalsNameWhatIsMissingAndLeaveTheQueueFree) {
    REQUIRE_KEYRING();
    install_game();
    prepare("alpha");
    const json launch = {{"id", "alpha"}, {"allowMods", false}};
    auto expect_failed_launch = [&](const std::string& text) {
        EXPECT_EQ(err("nolt_game_launch", launch), text);
        const json status = game_status();
        EXPECT_EQ(status["state"], "error");
        EXPECT_TRUE(status["instance"].is_null());
        EXPECT_TRUE(status["exitCode"].is_null());
        EXPECT_TRUE(ok("nolt_preflight", {{"version", mojang_.spec().version}}).is_object());
    };

    expect_failed_launch("Najpierw zaloguj się na konto Minecraft.");
    EXPECT_EQ(err("nolt_game_launch", {{"id", "nobody"}, {"allowMods", false}}), "Najpierw przygotuj katalog instancji.");
    sign_in();
    expect_failed_launch("Brak zainstalowanej Java NOLT. Otwórz zakładkę Java.");
    EXPECT_EQ(ok("nolt_java_status", {{"major", ""}})["message"], "Brak zainstalowanej Java NOLT. Otwórz zakładkę Java.");
    install_java("");

    // A complete installation: the preflight proves every file and the runtime.
    json preflight = ok("nolt_preflight", {{"version", mojang_.spec().version}});
    EXPECT_EQ(preflight["game"]["expected"], mojang_.files().size());
    EXPECT_EQ(preflight["game"]["verified"], mojang_.files().size());
    EXPECT_EQ(preflight["game"]["bytesVerified"], mojang_.total_bytes());
    EXPECT_EQ(preflight["game"]["javaMajor"], 21);
    EXPECT_EQ(preflight["game"]["issues"], json::array());
    EXPECT_TRUE(preflight["gameError"].is_null());
    EXPECT_EQ(preflight["javaVersion"], "21.0.3+9-LTS");
    EXPECT_TRUE(preflight["javaError"].is_null());

    // One library changed, one asset gone: the launch refuses, the preflight names both.
    const auto& library = mojang_.files()[0].path.starts_with("assets/") ? mojang_.file("libraries/org/example/lib0/1.0/lib0-1.0.jar")
                                                                          : mojang_.files()[0];
    std::string bytes = testing::read_file(game_root() / library.path);
    bytes[0] ^= 1;
    testing::write_file(game_root() / library.path, bytes);
    std::string asset;
    for (const auto& f : mojang_.files()) {
        if (f.path.starts_with("assets/objects/")) asset = f.path;
    }
    fs::remove(game_root() / asset);
    expect_failed_launch("Pliki gry są niekompletne albo wersja Java jest nieobsługiwana. Najpierw przygotuj grę.");
    preflight = ok("nolt_preflight", {{"version", mojang_.spec().version}});
    EXPECT_EQ(preflight["game"]["missing"], 1);
    EXPECT_EQ(preflight["game"]["invalid"], 1);
    const std::set<std::string> issues(preflight["game"]["issues"].begin(), preflight["game"]["issues"].end());
    EXPECT_EQ(issues, (std::set<std::string>{"Niezgodny plik: " + library.path, "Brak: " + asset}));

    // A version document edited by one byte is no longer the one Mojang lists.
    ASSERT_EQ(run_job("vanilla", mojang_.spec().version)["state"], "done");
    const fs::path document = game_root() / "versions" / mojang_.spec().version / (mojang_.spec().version + ".json");
    testing::write_file(document, testing::read_file(document) + " ");
    preflight = ok("nolt_preflight", {{"version", mojang_.spec().version}});
    EXPECT_TRUE(preflight["game"].is_null());
    EXPECT_EQ(preflight["gameError"], "Niezgodne metadane versions/1.21.4/1.21.4.json. Otwórz Pobieranie i napraw pliki.");
    EXPECT_EQ(preflight["javaError"], "Brak metadanych wymaganej Javy.");
    expect_failed_launch("Niezgodne metadane versions/1.21.4/1.21.4.json. Otwórz Pobieranie i napraw pliki.");

    // A queue job in the way: neither a launch nor a preflight takes the queue.
    ASSERT_TRUE(harness_->invoke("harness:hold-download-queue"));
    EXPECT_EQ(err("nolt_preflight", {{"version", mojang_.spec().version}}), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_EQ(err("nolt_game_launch", launch), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_EQ(game_status()["state"], "error");
    ASSERT_TRUE(harness_->invoke("harness:release-download-queue"));
}

class FabricLaunchEndToEnd : public LaunchEndToEnd {
protected:
    void SetUp() override {
        LaunchEndToEnd::SetUp();
        release_ = LoaderServices::typical_release(LoaderService::fabric, mojang_.spec().version, "0.16.9");
        loaders_.serve_stable_list(LoaderService::fabric, mojang_.spec().version, "0.16.9");
        loaders_.serve_release(release_);
    }
    std::vector<std::string> loader_libraries() const {
        std::vector<std::string> paths;
        for (const auto& jar : release_.jars) {
            paths.push_back((game_root() / "fabric" / mojang_.spec().version / "0.16.9" / "libraries" /
                             LoaderServices::maven_path(jar.coordinate)).string());
        }
        return paths;
    }

    LoaderServices loaders_{world_};
    fakeworld::FakeLoaderRelease release_;
};

TEST_F(FabricLaunchEndToEnd, AFabricGameRunsWithItsLoaderFirstOnTheClasspathOnlyWithConsent) {
    REQUIRE_KEYRING();
    install_game("game-fabric");
    install_java("");
    prepare("modded", "Fabric", 6);
    const json launch = {{"id", "modded"}, {"allowMods", true}};
    // The account is asked before the consent.
    EXPECT_EQ(err("nolt_game_launch", {{"id", "modded"}, {"allowMods", false}}), "Najpierw zaloguj się na konto Minecraft.");
    sign_in();
    EXPECT_EQ(err("nolt_game_launch", {{"id", "modded"}, {"allowMods", false}}), "Potwierdź uruchomienie modów.");
    EXPECT_TRUE(game_status()["instance"].is_null());

    ASSERT_EQ(ok("nolt_game_launch", launch)["state"], "running");
    const RecordedGame game = recorded("modded");
    EXPECT_EQ(game.classpath_check, "ok");
    expect_command_line(game,
                        expected_vanilla_arguments(game, "modded", 6, loader_libraries(),
                                                   "net.fabricmc.loader.impl.launch.knot.KnotClient"),
                        {"--userType", "msa", "--versionType", "release"});
    EXPECT_EQ(wait_for_game_end()["state"], "exited");

    // A loader library changed on disk, then a receipt that no longer matches.
    const fs::path jar = loader_libraries()[1];
    const std::string original = testing::read_file(jar);
    testing::write_file(jar, original + "x");
    EXPECT_EQ(err("nolt_game_launch", launch), "Napraw instalację Fabric.");
    testing::write_file(jar, original);
    // An instance made from a pack pinned to another loader version.
    testing::write_file(instance_folder("modded") / "nolt-pack.json", R"({"fabricVersion":"0.15.11"})");
    EXPECT_EQ(err("nolt_game_launch", launch), "Paczka wymaga innej wersji Fabric.");
    testing::write_file(instance_folder("modded") / "nolt-pack.json", R"({"fabricVersion":"0.16.9"})");
    fakeworld::forget_recorded_game(instance_folder("modded"));
    ASSERT_EQ(ok("nolt_game_launch", launch)["state"], "running");
    EXPECT_EQ(wait_for_game_end()["state"], "exited");
    const fs::path receipt = game_root() / "fabric" / mojang_.spec().version / "receipt.json";
    json stored = json::parse(testing::read_file(receipt));
    stored["game"] = "1.21.3";
    testing::write_file(receipt, stored.dump(2));
    EXPECT_EQ(err("nolt_game_launch", launch), "Nieprawidłowa wersja Fabric.");
    fs::remove(receipt);
    EXPECT_EQ(err("nolt_game_launch", launch), "Najpierw zainstaluj Fabric.");
    EXPECT_EQ(game_status()["state"], "error");
    EXPECT_TRUE(ok("nolt_preflight", {{"version", mojang_.spec().version}}).is_object());
}

}  // namespace
}  // namespace nolt::e2e
