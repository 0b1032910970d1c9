// The Modrinth API and CDN for the page's mod views in headless Chromium: a
// catalog of 40 mods searched by title or description and paged by offset (each
// search answer waits 250 ms, so overlapping searches would show), and a mod
// with a dependency tree (Sodium needs Architectury and Kotlin for Fabric, both
// need Cloth Config; Sodium also declares an incompatibility) whose files are
// real JARs with their fabric.mod.json. The core in nolt-harness reaches it
// through the settings file this program writes.
//
// Prints one JSON line {"port", "settings"}, then reads one JSON command per
// line until its standard input closes:
//   {"searches": true}   prints {"count", "maxInFlight", "queries": [[query, offset, index], ...]}
//   {"reset": true}      forgets the searches seen so far
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/modrinth_world.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;

// Fills a fake mod service with downloadable JARs, then answers searches from a separate in-memory
// catalog and reports how those searches arrived. Publishing comes first, then the search route,
// and only then the line with the port, so a reader that waits for that line finds everything in
// place. The search handler and the command loop share one Searches record under its mutex.
// Catalog and published mods are tied together only by equal project ids, so an id changed in one
// place must change in the other.
struct Listed {
    std::string id;
    std::string title;
    std::string description;
    std::vector<std::string> categories;
    std::uint64_t downloads;
};

// Works byte by byte. The unsigned char parameter matters because std::tolower is undefined for
// negative values, which a plain char can hold for non-ASCII text.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A JAR with its fabric.mod.json and `padding` stored bytes, so sizes read like real ones.
std::string jar_of(const json& fabric_mod, std::size_t padding) {
    ArchiveEntry metadata;
    metadata.name = "fabric.mod.json";
    metadata.data = fabric_mod.dump();
    ArchiveEntry classes;
    classes.name = "classes.bin";
    classes.data.resize(padding);
    // Takes bits 24 to 31 of a multiplicative hash, so every run gives the same bytes: i = 1 gives
    // 0x9E, i = 2 gives 0x3C after the cast drops the higher bits.
    for (std::size_t i = 0; i < padding; ++i) classes.data[i] = static_cast<char>((i * 2654435761u) >> 24);
    // Stored rather than deflated, so the archive is always a little larger than the padding asked
    // for.
    classes.compress = false;
    return make_zip({metadata, classes});
}

// Hold the mutex for every access to the other fields. in_flight counts handlers between their two
// locked sections, max_in_flight is its peak since the last reset, and queries keeps one [query,
// offset, index] array per search in order of arrival.
struct Searches {
    std::mutex mutex;
    int in_flight = 0;
    int max_in_flight = 0;
    json queries = json::array();
};

// Registers the version with its JAR, then the project document under its display title. The
// dependencies are what the API declares, while fabric_mod is what the JAR says about itself;
// nothing here checks that the two agree.
void publish(ModrinthWorld& modrinth, const std::string& project, const std::string& version, const std::string& title,
             const std::string& filename, const json& dependencies, const json& fabric_mod, std::size_t padding,
             const std::string& published = "2024-09-01T00:00:00Z") {
    modrinth.publish_mod(project, version, filename, dependencies, published, jar_of(fabric_mod, padding));
    json document = ModrinthWorld::project(project, "mod", {"fabric", "quilt"}, {"1.21", "1.21.1"});
    document["title"] = title;
    modrinth.put_project(document);
}

int run() {
    FakeWorld world;
    ModrinthWorld modrinth(world);

    publish(modrinth, "CLOTHCF1", "CLOTHV01", "Cloth Config", "cloth-config-15.0.jar", json::array(),
            {{"id", "cloth-config"}, {"version", "15.0.140"}, {"name", "Cloth Config"}}, 310'000);
    publish(modrinth, "ARCHITE1", "ARCHIV01", "Architectury", "architectury-13.0.jar",
            json::array({ModrinthWorld::requires_project("CLOTHCF1")}),
            {{"id", "architectury"}, {"version", "13.0.8"}, {"depends", {{"cloth-config", "*"}}}}, 480'000);
    publish(modrinth, "KOTLINF1", "KOTLIV01", "Kotlin for Fabric", "fabric-language-kotlin-1.12.jar",
            json::array({ModrinthWorld::requires_project("CLOTHCF1")}),
            {{"id", "fabric-language-kotlin"}, {"version", "1.12.3"}}, 1'700'000);
    // The explicit date puts this release before 0.6.0, which takes the default of September 2024.
    publish(modrinth, "AANobbMI", "SODIUM05", "Sodium", "sodium-fabric-0.5.11.jar",
            json::array({ModrinthWorld::requires_project("ARCHITE1"), ModrinthWorld::requires_project("KOTLINF1")}),
            {{"id", "sodium"}, {"version", "0.5.11"}}, 900'000, "2024-05-01T00:00:00Z");
    // A newer release, listed first, needing what the older one needs and
    // declaring an incompatibility with a mod outside the plan.
    publish(modrinth, "AANobbMI", "SODIUM06", "Sodium", "sodium-fabric-0.6.0.jar",
            json::array({ModrinthWorld::requires_project("ARCHITE1"), ModrinthWorld::requires_project("KOTLINF1"),
                         ModrinthWorld::requires_project("OPTIFIN1", "incompatible")}),
            {{"id", "sodium"},
             {"version", "0.6.0"},
             {"name", "Sodium"},
             {"depends", {{"architectury", "*"}, {"fabric-language-kotlin", "*"}, {"fabric-api", "*"}, {"minecraft", "1.21.1"}}}},
            1'100'000);

    // Matches are returned in this order whatever index the search asks for, so the list is kept
    // sorted by falling downloads. A search for "sodium" finds the first four entries, Indium
    // through its description alone, and Sodium itself comes third.
    std::vector<Listed> catalog = {
        {"REESESO1", "Reese's Sodium Options", "Better options screen for Sodium.", {"fabric", "utility"}, 9'100'000},
        {"SODIUMX1", "Sodium Extra", "Features that Sodium leaves out.", {"fabric", "optimization"}, 8'700'000},
        {"AANobbMI", "Sodium", "The fastest rendering engine for Minecraft.", {"fabric", "optimization"}, 8'200'000},
        {"INDIUMM1", "Indium", "Rendering API support for Sodium.", {"fabric", "library"}, 5'400'000},
        {"CLOTHCF1", "Cloth Config", "Configuration screens for mods.", {"fabric", "library"}, 4'900'000},
    };
    // Five entries exist already, so i runs from 1 to 35: ids UTIL0001 to UTIL0035, with downloads
    // falling from 890,000 to 550,000. The zero padding keeps every id at eight characters.
    for (int i = 1; catalog.size() < 40; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        catalog.push_back({"UTIL00" + number, "Utility Mod " + number, "A small helper for everyday play.",
                           {"fabric", "utility"}, static_cast<std::uint64_t>(900'000 - i * 10'000)});
    }

    // Shared ownership lets the handler stored in the world keep the record alive independently of
    // this scope.
    auto searches = std::make_shared<Searches>();
    world.route(modrinth.api_host(), "GET", "/v2/search",
                [catalog, searches](const httplib::Request& req, httplib::Response& res) {
                    const std::size_t mark = req.target.find('?');
                    std::string query, index;
                    // Used when the request leaves these parameters out. A value that is not a
                    // number parses as 0, and a limit of 0 gives an empty page.
                    std::size_t offset = 0, limit = 18;
                    for (const auto& [key, value] : decode_form_query(mark == std::string::npos ? "" : req.target.substr(mark + 1))) {
                        if (key == "query") query = value;
                        else if (key == "offset") offset = std::strtoul(value.c_str(), nullptr, 10);
                        else if (key == "limit") limit = std::strtoul(value.c_str(), nullptr, 10);
                        else if (key == "index") index = value;
                    }
                    {
                        // This lock must end before the sleep below. Held through it, the lock
                        // would make searches wait for each other and the peak could never pass 1.
                        std::lock_guard lock(searches->mutex);
                        // The increment happens inside the comparison, so a search counts itself:
                        // a second one arriving during the first one's wait raises the peak to 2.
                        searches->max_in_flight = std::max(searches->max_in_flight, ++searches->in_flight);
                        searches->queries.push_back({query, offset, index});
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                    json matching = json::array();
                    const std::string wanted = lower(query);
                    for (const auto& mod : catalog) {
                        // An empty query skips both tests and matches the whole catalog.
                        if (!wanted.empty() && lower(mod.title).find(wanted) == std::string::npos &&
                            lower(mod.description).find(wanted) == std::string::npos)
                            continue;
                        json hit = ModrinthWorld::hit(mod.id, "mod", mod.categories, {"1.20.6", "1.21", "1.21.1"});
                        hit["title"] = mod.title;
                        hit["author"] = "jellysquid3";
                        hit["description"] = mod.description;
                        hit["downloads"] = mod.downloads;
                        hit["follows"] = mod.downloads / 400;
                        matching.push_back(hit);
                    }
                    json page = json::array();
                    // An offset past the end gives an empty page rather than an error. With 40
                    // matches and a limit of 18, offset 36 returns the last four, while total_hits
                    // stays 40.
                    for (std::size_t i = offset; i < matching.size() && i < offset + limit; ++i) page.push_back(matching[i]);
                    res.set_content(json{{"hits", page}, {"offset", offset}, {"limit", limit}, {"total_hits", matching.size()}}.dump(),
                                    "application/json");
                    // Counted down before the handler returns, so a client that waits for one
                    // answer before sending the next search is not seen as overlapping.
                    std::lock_guard lock(searches->mutex);
                    --searches->in_flight;
                });

    std::cout << json{{"port", world.port()}, {"settings", world.write_settings_file().string()}}.dump() << std::endl;

    nolt::fakeworld::for_each_command([&](const json& command) {
        if (!command.is_object()) return;
        std::lock_guard lock(searches->mutex);
        // Only the presence of the key counts, not its value. Searches still waiting are already
        // in the list, since they are recorded before the sleep.
        if (command.contains("searches")) {
            std::cout << json{{"count", searches->queries.size()}, {"maxInFlight", searches->max_in_flight},
                              {"queries", searches->queries}}
                             .dump()
                      << std::endl;
        } else if (command.contains("reset")) {
            searches->queries = json::array();
            // Starts from the searches still waiting, not from 0: with one in flight, the next
            // arrival gives a peak of 2. in_flight itself must stay untouched, because those
            // handlers will still decrement it and a zeroed count would go negative. Nothing is
            // printed for this command.
            searches->max_in_flight = searches->in_flight;
        }
    });
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-mod-page-fakes", run); }
