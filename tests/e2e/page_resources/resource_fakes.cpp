// The Modrinth catalog for the page's resource and shader pack tests in
// headless Chromium: one fake world whose search answers texture packs and
// shader packs for 1.21.1, with their projects, versions and ZIP files on the
// CDN. The core in nolt-harness reaches it through the settings file written
// here.
//
// Prints one JSON line {"port", "settings"}, then reads one JSON command per
// line until its standard input closes, answering each with one line:
//   {"sorts": {}}   {"sorts": [...]}, the "index" of every search so far
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/fakes_program.hpp"
#include "fakeworld/modrinth_world.hpp"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace nolt::fakeworld;
using nlohmann::json;

std::string zip_of(const std::string& name, const std::string& data) {
    ArchiveEntry entry;
    entry.name = name;
    entry.data = data;
    ArchiveEntry filler;
    filler.name = "assets/readme.txt";
    filler.data = std::string(180 * 1024, 'x');
    filler.compress = false;
    return make_zip({entry, filler});
}

json with_title(json hit, const std::string& title, const std::string& author, std::uint64_t downloads,
                const std::string& description) {
    hit["title"] = title;
    hit["author"] = author;
    hit["downloads"] = downloads;
    hit["description"] = description;
    return hit;
}

void publish(ModrinthWorld& modrinth, const std::string& project, const std::string& type,
             const std::vector<std::pair<std::string, std::string>>& versions, const json& dependencies = json::array()) {
    modrinth.put_project(ModrinthWorld::project(project, type, {"minecraft"}, {"1.21.1"}));
    json list = json::array();
    int day = 20;  // two digits: the dates are compared as text
    for (const auto& [id, filename] : versions) {
        const std::string structure = type == "shader" ? "shaders/composite.fsh" : "pack.mcmeta";
        auto version = modrinth.version(project, id, filename, {"minecraft"}, {"1.21.1"},
                                        "2024-06-" + std::to_string(day--) + "T00:00:00Z", zip_of(structure, "{}"));
        version["version_number"] = filename.substr(0, filename.size() - 4);
        version["dependencies"] = dependencies;
        modrinth.put_version(version);
        list.push_back(version);
    }
    modrinth.put_version_list(project, list);
}

int run() {
    FakeWorld world;
    ModrinthWorld modrinth(world);
    modrinth.put_search(R"([["project_type:resourcepack"],["versions:1.21.1"]])",
                        {{"hits", {with_title(ModrinthWorld::hit("RPACK001", "resourcepack", {"16x"}, {"1.21.1"}),
                                              "Faithful 32x", "Faithful Team", 12'345'678,
                                              "Wierniejsze tekstury w podwójnej rozdzielczości."),
                                   with_title(ModrinthWorld::hit("RPACK002", "resourcepack", {}, {"1.21.1"}),
                                              "Stay True", "haanyy", 98'765,
                                              "Spójne tekstury, które wymagają dodatkowej paczki.")}},
                         {"total_hits", 40}});
    modrinth.add_search(R"([["project_type:shader"],["versions:1.21.1"]])",
                        {{"hits", {with_title(ModrinthWorld::hit("SHADE001", "shader", {}, {"1.21.1"}),
                                              "Complementary Shaders", "EminGT", 4'321'000,
                                              "Cienie, odbicia i mgła dla silnika Iris.")}},
                         {"total_hits", 1}});
    publish(modrinth, "RPACK001", "resourcepack", {{"FAITH320", "Faithful-32x-1.21.1.zip"}, {"FAITH310", "Faithful-32x-1.21.zip"}});
    publish(modrinth, "RPACK002", "resourcepack", {{"STAYTRUE", "Stay-True-1.21.zip"}},
            json::array({ModrinthWorld::requires_project("RPACK001")}));
    publish(modrinth, "SHADE001", "shader", {{"COMPLE51", "ComplementaryReimagined_r5.1.zip"}});

    const auto settings = world.write_settings_file();
    std::cout << json{{"port", world.port()}, {"settings", settings.string()}}.dump() << std::endl;
    nolt::fakeworld::for_each_command([&](const json& command) {
        if (command.contains("sorts")) {
            json sorts = json::array();
            for (const auto& query : modrinth.requests("/v2/search"))
                for (const auto& [key, value] : query)
                    if (key == "index") sorts.push_back(value);
            std::cout << json{{"sorts", sorts}}.dump() << std::endl;
        } else {
            std::cout << json{{"error", "unknown command"}}.dump() << std::endl;
        }
    });
    return 0;
}

}  // namespace

int main() { return nolt::fakeworld::run_fakes_program("nolt-resource-fakes", run); }
