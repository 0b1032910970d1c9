// The release channel for the page's update tests in headless Chromium: one
// fake world with the signed channel (release 1.0.1 with the stub installer).
// The core in nolt-harness reaches it through the settings file written here,
// which also carries the channel address and this run's verification key.
//
// Prints one JSON line {"port", "settings"}, then reads one JSON command per
// line until its standard input closes, answering each with one line:
//   {"publish": {"version": "1.0.2"}}   signs and serves that release instead
//   {"requests": {"path": "..."}}       {"count": n} of requests for that path
#include "fakeworld/fake_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/release_channel_world.hpp"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;

int run() {
    FakeWorld world;
    ReleaseChannelWorld channel(world);
    const auto settings = world.write_settings_file(channel.settings_members());
    std::cout << json{{"port", world.port()}, {"settings", settings.string()}}.dump() << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (command.contains("publish")) {
            const std::string package = channel.stub_package() + "# " + command["publish"].value("version", "1.0.1") + "\n";
            channel.publish(channel.manifest_for(package, command["publish"].value("version", "1.0.1")), package);
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else if (command.contains("requests")) {
            const std::string path = command["requests"].value("path", "");
            std::cout << json{{"count", world.count_requests(ReleaseChannelWorld::kHost, path)}}.dump() << std::endl;
        } else {
            std::cout << json{{"error", "unknown command"}}.dump() << std::endl;
        }
    });
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-update-fakes", run); }
