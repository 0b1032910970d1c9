// The account services for the page's account, security and skin tests in
// headless Chromium: one fake world playing Microsoft's sign-in, Xbox Live,
// XSTS, the game services and the texture host (the profile shows one active
// 64 × 64 classic skin), and a browser script that plays the user's browser
// with nolt-test-browser. The core in nolt-harness reaches it through the
// settings file written here, whose keyring entry lies under a service name
// of this run's own (removed again at the end).
//
// Prints one JSON line {"port", "settings"}, then reads one JSON command per
// line until its standard input closes, answering each with one line:
//   {"uploads": true}                    {"count": n, "variant": "slim"|"classic"|null, "png": "<Base64 of the last upload>"|null}
//   {"skin": "64x64"|"64x32", "slim": b} serves a new active skin of that size ({"ok": true})
//   {"requests": {"host": h, "path": p}} {"count": n} of requests for that path
#include "core/base64.hpp"
#include "core/random_token.hpp"
#include "fakeworld/account_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/skin_world.hpp"
#include "platform/credential_store.hpp"
#include "support/test_png.hpp"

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
    const auto browser_settings = world.write_settings_file();
    const auto moved = world.folder() / "browser-settings.json";
    fs::rename(browser_settings, moved);
    const auto script = world.folder() / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\nexec '" << NOLT_TEST_BROWSER_PATH << "' --settings '" << moved.string() << "' --log '"
                          << (world.folder() / "browser.log").string() << "' \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

int run() {
    FakeWorld world;
    AccountWorld accounts(world, AccountWorld::kClientId);
    SkinWorld skins(world, accounts);
    skins.show_skin(nolt::testing::make_skin_png(64), false);

    const std::string vault_service = "dev.nolt.client.session.page-" + nolt::random_token_b64();
    const json members = {{"oauth_client_id", AccountWorld::kClientId}, {"browserProgram", browser_script(world)}, {"vaultService", vault_service}};
    const auto dumped = members.dump();
    const auto settings = world.write_settings_file(dumped.substr(1, dumped.size() - 2));
    std::cout << json{{"port", world.port()}, {"settings", settings.string()}}.dump() << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (command.contains("uploads")) {
            const auto uploads = skins.uploads();
            json answer = {{"count", uploads.size()}, {"variant", nullptr}, {"png", nullptr}};
            if (!uploads.empty()) {
                answer["variant"] = uploads.back().variant;
                answer["png"] = nolt::base64_encode(uploads.back().png);
            }
            std::cout << answer.dump() << std::endl;
        } else if (command.contains("skin")) {
            const bool short_form = command.value("skin", "64x64") == "64x32";
            skins.show_skin(nolt::testing::make_skin_png(short_form ? 32 : 64), command.value("slim", false));
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else if (command.contains("requests")) {
            const auto& asked = command["requests"];
            std::cout << json{{"count", world.count_requests(asked.value("host", ""), asked.value("path", ""))}}.dump() << std::endl;
        } else {
            std::cout << json{{"error", "unknown command"}}.dump() << std::endl;
        }
    });
    if (auto entry = nolt::platform::system_credential_store().open(vault_service, "minecraft")) entry->remove();
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-account-fakes", run); }
