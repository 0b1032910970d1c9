// The game launch end to end: nolt-harness runs the real core; the fake world
// plays Mojang, Adoptium, the loader services and the sign-in services; the
// stand-in browser signs in; the fake runtime's java executable plays the
// game (see GameBehaviour) and records the command line it was given.
#include "e2e/launch/launch_scene.hpp"
#include "fakeworld/loader_services.hpp"

#include <httplib.h>

#include <future>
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

class LaunchEndToEnd : public LaunchScene {};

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

TEST_F(LaunchEndToEnd, WhileALaunchChecksTheStateIsCheckingAndEverythingElseWaits) {
    REQUIRE_KEYRING();
    ready_vanilla("alpha");
    // The manifest answers only once the test opens the gate, so the launch stays in its checks.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    struct Opener {
        std::shared_ptr<std::promise<void>> gate;
        ~Opener() {
            try {
                gate->set_value();
            } catch (const std::future_error&) {
                // Already open.
            }
        }
    } opener{gate};
    world_.route(mojang_.meta_host(), "GET", "/mc/game/version_manifest_v2.json",
                 [bytes = mojang_.manifest_bytes(), opened](const httplib::Request&, httplib::Response& res) {
                     opened.wait();
                     res.set_content(bytes, "application/json");
                 });
    auto launch = std::async(std::launch::async, [&] { return harness_->call("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}}, 120s); });

    const auto checking = harness_->poll("nolt_game_status", [](const json& s) { return s["state"] == "checking"; }, 60s, 5ms);
    ASSERT_TRUE(checking) << checking.error();
    EXPECT_EQ(*checking, json::parse(R"({"state":"checking","instance":"alpha","exitCode":null,"preparationMs":null,"startedAt":null,"playedMs":null})"));
    EXPECT_EQ(err("nolt_game_launch", {{"id", "alpha"}, {"allowMods", false}}), kAlreadyRunning);
    EXPECT_EQ(err("nolt_preflight", {{"version", mojang_.spec().version}}), "Poczekaj na zakończenie kolejki pobierania.");
    EXPECT_EQ(err("nolt_queue_submit", {{"kind", "java"}, {"version", "17"}}), "Poczekaj na zakończenie kontroli instancji.");
    EXPECT_EQ(err("nolt_account_sign_out"), "Najpierw zamknij Minecraft.");

    gate->set_value();
    const json started = launch.get();
    ASSERT_EQ(started["ok"]["state"], "running") << started.dump();
    EXPECT_EQ(wait_for_game_end()["state"], "exited");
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

class FabricLaunchEndToEnd : public LaunchScene {
protected:
    void SetUp() override {
        LaunchScene::SetUp();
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
