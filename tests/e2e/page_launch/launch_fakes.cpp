// The outside world for the page's play and readiness tests in headless
// Chromium: one fake world playing Mojang (a small release 1.21.4), Adoptium
// (whose runtimes' java plays the game, see GameBehaviour) and the sign-in
// services with nolt-test-browser as the user's browser. The core in
// nolt-harness reaches it through the settings file written here (a keyring
// entry of this run's own, short waits).
//
// Prints one JSON line {"port", "settings", "version"}, then reads one JSON
// command per line until its standard input closes, answering each with one line:
//   {"game": "wait"|"exit", "code": n}   how the next games behave ({"ok": true})
//   {"release": true}                    a waiting game exits now ({"ok": true})
#include "core/random_token.hpp"
#include "fakeworld/account_world.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/mojang_world.hpp"
#include "platform/credential_store.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;
namespace fs = std::filesystem;

std::string browser_script(const FakeWorld& world) {
    const auto moved = world.folder() / "browser-settings.json";
    fs::rename(world.write_settings_file(), moved);
    const auto script = world.folder() / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\nexec '" << NOLT_TEST_BROWSER_PATH << "' --settings '" << moved.string() << "' --log '"
                          << (world.folder() / "browser.log").string() << "' \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

int run() {
    FakeWorld world;
    MojangSpec spec;
    spec.assets = 6;
    MojangWorld mojang(spec);
    mojang.serve(world);
    AdoptiumWorld adoptium(world);
    adoptium.serve();
    AccountWorld accounts(world, AccountWorld::kClientId);

    const std::string vault_service = "dev.nolt.client.session.page-launch-" + nolt::random_token_b64();
    const json members = {{"oauth_client_id", AccountWorld::kClientId}, {"browserProgram", browser_script(world)},
                          {"vaultService", vault_service},             {"javaTestLimitMs", 5000},
                          {"gameFilesWaitMs", 5000},                   {"queuePollMs", 20}};
    const auto dumped = members.dump();
    const auto settings = world.write_settings_file(dumped.substr(1, dumped.size() - 2));
    std::cout << json{{"port", world.port()}, {"settings", settings.string()}, {"version", spec.version}}.dump() << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (command.contains("game")) {
            const auto kind = command.value("game", "exit") == "wait" ? GameBehaviour::Kind::wait : GameBehaviour::Kind::exit;
            adoptium.set_game_behaviour({kind, command.value("code", 0)});
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else if (command.contains("release")) {
            adoptium.release_game();
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else {
            std::cout << json{{"error", "unknown command"}}.dump() << std::endl;
        }
    });
    if (auto entry = nolt::platform::system_credential_store().open(vault_service, "minecraft")) entry->remove();
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-launch-fakes", run); }
