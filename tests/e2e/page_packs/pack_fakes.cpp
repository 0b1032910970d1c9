// The outside services for the page's modpack tests in headless Chromium: one
// fake world playing the Modrinth API and CDN with the test modpack, a search
// answer for every filter the page sends (all game versions, or 1.21.1) and
// the pack's version list with two versions the page must not offer to
// prepare (1.20.1 only, Quilt only). The core in nolt-harness reaches it
// through the settings file it writes.
//
// Prints one JSON line {"port", "settings", "archiveSha"}, then reads one JSON
// command per line until its standard input closes, answering each with one
// line:
//   {"stall": true}     the pack's second download stalls halfway
//   {"release": true}   lets stalled answers go (dropped) and drops the fault
//   {"requests": {"path": "..."}}   {"count": n} of CDN requests for that path
#include "fakeworld/fake_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/modpack_catalog.hpp"
#include "fakeworld/modpack_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "fakeworld/test_modpack.hpp"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;

constexpr const char* kAllGames = R"([["project_type:modpack"],["client_side:required","client_side:optional"],["categories:fabric"]])";
constexpr const char* kGame1211 =
    R"([["project_type:modpack"],["client_side:required","client_side:optional"],["versions:1.21.1"],["categories:fabric"]])";

json titled(json hit, const std::string& title, const std::string& description, std::uint64_t downloads) {
    hit["title"] = title;
    hit["description"] = description;
    hit["downloads"] = downloads;
    return hit;
}

// A listed release of the test pack that the page lists but cannot prepare.
json other_version(const std::string& id, const std::vector<std::string>& loaders, const std::vector<std::string>& games,
                   const std::string& published) {
    return {{"id", id},
            {"project_id", kTestPackProject},
            {"status", "listed"},
            {"version_type", "release"},
            {"version_number", "0.9-" + id},
            {"name", "Older " + id},
            {"loaders", loaders},
            {"game_versions", games},
            {"date_published", published},
            {"files", json::array({{{"filename", "older.mrpack"}, {"size", 2'411'724}, {"primary", true}}})}};
}

int run() {
    FakeWorld world;
    ModrinthWorld modrinth(world);
    ModpackWorld packs(modrinth);
    const TestModpack pack = publish_test_modpack(modrinth, packs);
    modrinth.put_version_list(kTestPackProject,
                              json::array({pack.published.version,
                                           other_version("OLDVER01", {"fabric"}, {"1.20.1"}, "2024-03-01T00:00:00Z"),
                                           other_version("QUILTV01", {"quilt"}, {"1.21.1"}, "2024-02-01T00:00:00Z")}));

    const json test_pack = titled(modpack_hit(kTestPackProject, {"fabric", "technology"}, {"1.21", "1.21.1"}), "Test Pack",
                                  "A small Fabric pack for the end-to-end tests.", 48'200);
    const json old_pack = titled(modpack_hit("OLDPACK1", {"fabric", "adventure"}, {"1.20.1"}), "Old Adventure",
                                 "Still on 1.20.1.", 1'250'000);
    modrinth.put_search(kAllGames, {{"hits", json::array({test_pack, old_pack})}, {"total_hits", 2}});
    modrinth.add_search(kGame1211, {{"hits", json::array({test_pack})}, {"total_hits", 1}});

    const auto settings = world.write_settings_file();
    std::cout << json{{"port", world.port()}, {"settings", settings.string()}, {"archiveSha", pack.published.archive_sha}}.dump()
              << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (command.contains("stall")) {
            world.set_fault(modrinth.cdn_host(), pack.download_paths[1], Fault::of(Fault::Kind::stall));
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else if (command.contains("release")) {
            world.release_stalls();
            world.clear_faults();
            std::cout << json{{"ok", true}}.dump() << std::endl;
        } else if (command.contains("requests")) {
            const std::string path = command["requests"].value("path", "");
            std::cout << json{{"count", world.count_requests(modrinth.cdn_host(), path)}}.dump() << std::endl;
        } else {
            std::cout << json{{"error", "unknown command"}}.dump() << std::endl;
        }
    });
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-pack-fakes", run); }
