// Modrinth search and version lists end to end: the harness runs the real
// core against the fake Modrinth API; the test prepares instances on disk and
// drives the core by commands only.
#include "e2e/harness_driver.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "instance_store/store.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace nolt::e2e {
namespace {

using fakeworld::ModrinthWorld;
using Json = nlohmann::json;

// Drives the core through harness commands while the fake Modrinth supplies the answers. Each test
// registers projects, versions or searches in modrinth_, calls ok() or err(), then compares the
// answer, the files under game_root() or the requests the fake world recorded. Two instances are
// ready in every test: "fab" with Fabric and "van" without a mod loader, both on 1.21.1, so one
// command can be tried where it applies and where it is refused.
class ModrinthEndToEnd : public ::testing::Test {
protected:
    // The settings file is written while harness_ is being initialised, after world_ and modrinth_
    // exist. The instances are stored in the body. An ASSERT that fails inside prepare() counts as
    // a fatal failure in the constructor, and GoogleTest then skips the test body.
    ModrinthEndToEnd()
        : modrinth_(world_),
          data_dir_(world_.folder() / "data"),
          harness_({.settings_file = world_.write_settings_file(), .data_dir = data_dir_}) {
        prepare("fab", "1.21.1", "Fabric");
        prepare("van", "1.21.1", "Vanilla");
    }

    // Must name the same folder the core derives from data_dir_, because the tests put files here
    // directly and look here for what the core installed.
    std::filesystem::path game_root() const { return data_dir_ / "dev.nolt.client" / "minecraft"; }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. The error text is
    // read only when storing has failed.
    void prepare(const std::string& id, const std::string& version, const std::string& loader) {
        const auto stored = instance_store::store_instance(game_root(), {id, "Instance " + id, version, loader, 4});
        ASSERT_TRUE(stored) << stored.error();
    }

    // Records a failure without stopping the test when the answer has no "ok" key, and then
    // returns a null Json. Since a command may also succeed with null, the EXPECT is what tells
    // the two apart. Callers that index into the result should assert its size first.
    Json ok(const std::string& command, const Json& args) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", Json());
    }
    // The counterpart of ok() for refusals. A command that unexpectedly succeeds yields an empty
    // string, so a comparison with the expected message fails as well.
    std::string err(const std::string& command, const Json& args) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("err")) << command << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // Declaration order is initialisation order: modrinth_ and data_dir_ are built from world_,
    // and harness_ needs data_dir_ and the settings file. Destruction runs backwards, so the
    // harness goes before the world it talks to.
    fakeworld::FakeWorld world_;
    ModrinthWorld modrinth_;
    std::filesystem::path data_dir_;
    HarnessDriver harness_;
};

TEST_F(ModrinthEndToEnd, ModSearchAnswersAPageWithLocalStates) {
    // The answer is registered under this facets text, which therefore states the filters expected
    // for "fab" with the category "optimization". Outer groups are combined with AND and the
    // entries inside one group with OR, so a mod may be either required or optional on the client.
    const std::string facets = R"([["project_type:mod"],["categories:fabric"],["versions:1.21.1"],)"
                               R"(["client_side:required","client_side:optional"],["categories:optimization"]])";
    // The third hit supports only Forge and is expected to be dropped from the page. The total
    // stays at the service's 40, so it is not a count of the hits that remain.
    Json hits = Json::array({ModrinthWorld::hit("AANobbMI", "mod", {"fabric", "optimization"}, {"1.21.1"}),
                             ModrinthWorld::hit("P7dR8mSH", "mod", {"fabric", "library"}, {"1.21", "1.21.1"}),
                             ModrinthWorld::hit("BADHIT11", "mod", {"forge"}, {"1.21.1"})});
    hits[1]["icon_url"] = "https://cdn.modrinth.com/data/P7dR8mSH/icon.svg";
    modrinth_.put_search(facets, {{"hits", hits}, {"total_hits", 40}});
    // Sodium was installed through the launcher and is switched off.
    const auto instance = game_root() / "instances" / "fab";
    std::filesystem::create_directories(instance / "modrinth");
    // The receipt links the project id of the first hit to a file name. The temporary stream
    // closes at the end of the statement, so the content is on disk before the core is asked.
    std::ofstream(instance / "modrinth" / "AANobbMI.json")
        << Json{{"project", "AANobbMI"}, {"version_id", "IZskON6d"}, {"filename", "sodium.jar"},
                {"sha512", std::string(128, 'a')}}
               .dump(2);
    // The receipt says sodium.jar while the disk holds sodium.jar.disabled, and that pairing gives
    // the state "disabled". The stream creates no folders, so mods/ must already exist from
    // prepare().
    std::ofstream(instance / "mods" / "sodium.jar.disabled") << "jar";

    const Json page = ok("nolt_modrinth_search", {{"instance", "fab"}, {"query", "perf mod"}, {"offset", 18},
                                                  {"sort", "downloads"}, {"category", "optimization"}});
    ASSERT_EQ(page["hits"].size(), 2u) << page.dump();
    EXPECT_EQ(page["total"], 40);
    EXPECT_EQ(page["offset"], 18);
    EXPECT_EQ(page["limit"], 18);
    EXPECT_EQ(page["hits"][0]["projectId"], "AANobbMI");
    EXPECT_EQ(page["hits"][0]["localState"], "disabled");
    // The hit lists "fabric" and "optimization" together as categories; the page is expected to
    // split them into loaders and true categories.
    EXPECT_EQ(page["hits"][0]["categories"], Json::array({"optimization"}));
    EXPECT_EQ(page["hits"][0]["loaders"], Json::array({"fabric"}));
    EXPECT_EQ(page["hits"][1]["localState"], nullptr);
    EXPECT_EQ(page["hits"][1]["iconUrl"], nullptr);

    const auto requests = modrinth_.requests("/v2/search");
    // One command must cost one search request. The query is compared in decoded form, with its
    // space, and as the first parameter.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at(0), (std::pair<std::string, std::string>{"query", "perf mod"}));
}

TEST_F(ModrinthEndToEnd, SearchRefusalsAndServiceFailures) {
    EXPECT_EQ(err("nolt_modrinth_search",
                  {{"instance", "van"}, {"query", ""}, {"offset", 0}, {"sort", "relevance"}, {"category", ""}}),
              "Wybierz instancję z modloaderem.");
    EXPECT_EQ(err("nolt_modrinth_search",
                  {{"instance", "fab"}, {"query", ""}, {"offset", 300}, {"sort", "relevance"}, {"category", ""}}),
              "Nieprawidłowe parametry wyszukiwania.");
    // A negative offset never reaches the body.
    EXPECT_FALSE(err("nolt_modrinth_search",
                     {{"instance", "fab"}, {"query", ""}, {"offset", -18}, {"sort", "relevance"}, {"category", ""}})
                     .empty());
    // This answer leaves out total_hits, which the page below must turn into a total of 0. It is
    // registered before the fault is set, so the same search succeeds once the fault is cleared.
    // Shaders are searched without a loader group, which is why the vanilla instance can ask.
    modrinth_.put_search(R"([["project_type:shader"],["versions:1.21.1"]])", Json{{"hits", Json::array()}});
    world_.set_fault(modrinth_.api_host(), "/v2/search", fakeworld::Fault::answer_status(429));
    EXPECT_EQ(err("nolt_resource_search",
                  {{"instance", "van"}, {"kind", "shader"}, {"query", ""}, {"offset", 0}, {"sort", "relevance"}}),
              "Limit zapytań Modrinth. Spróbuj ponownie za chwilę.");
    world_.clear_faults();
    const Json page = ok("nolt_resource_search",
                         {{"instance", "van"}, {"kind", "shader"}, {"query", ""}, {"offset", 0}, {"sort", "relevance"}});
    EXPECT_EQ(page, Json({{"hits", Json::array()}, {"total", 0}, {"offset", 0}, {"limit", 18}}));
}

TEST_F(ModrinthEndToEnd, VersionListsOfModsAndPacks) {
    modrinth_.put_project(ModrinthWorld::project("AANobbMI", "mod", {"fabric"}, {"1.21.1"}));
    // Stored oldest first but expected newest first, so the result has to be ordered by
    // publication date and not by the order of the list.
    modrinth_.put_version_list(
        "AANobbMI", Json::array({modrinth_.version("AANobbMI", "OLDOLD11", "sodium-old.jar", {"fabric"}, {"1.21.1"},
                                                   "2024-01-01T00:00:00Z"),
                                 modrinth_.version("AANobbMI", "NEWNEW11", "sodium-new.jar", {"fabric"}, {"1.21.1"},
                                                   "2024-09-01T00:00:00Z")}));
    const Json mods = ok("nolt_modrinth_versions", {{"instance", "fab"}, {"projectId", "AANobbMI"}});
    ASSERT_EQ(mods.size(), 2u) << mods.dump();
    EXPECT_EQ(mods[0]["id"], "NEWNEW11");
    EXPECT_EQ(mods[0]["filename"], "sodium-new.jar");
    EXPECT_EQ(mods[1]["id"], "OLDOLD11");
    EXPECT_EQ(err("nolt_modrinth_versions", {{"instance", "van"}, {"projectId", "AANobbMI"}}),
              "Wymagana obsługiwana wersja gry i modloader.");

    modrinth_.put_project(ModrinthWorld::project("RRRRRRRR", "resourcepack", {"minecraft"}, {"1.21.1"}));
    // The extension in capitals checks that Pack.ZIP is accepted as a zip and that its name comes
    // back unchanged.
    modrinth_.put_version_list("RRRRRRRR", Json::array({modrinth_.version("RRRRRRRR", "PACKPACK", "Pack.ZIP",
                                                                          {"minecraft"}, {"1.21.1"},
                                                                          "2024-05-01T00:00:00Z")}));
    const Json packs =
        ok("nolt_resource_versions", {{"instance", "van"}, {"kind", "resourcepack"}, {"projectId", "RRRRRRRR"}});
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]["filename"], "Pack.ZIP");
    // The project exists and fits the game version, but it is a resource pack, so asking for it as
    // a shader is refused.
    EXPECT_EQ(err("nolt_resource_versions", {{"instance", "van"}, {"kind", "shader"}, {"projectId", "RRRRRRRR"}}),
              "Projekt zasobów nie jest zgodny z instancją.");
}

}  // namespace
}  // namespace nolt::e2e

namespace nolt::e2e {
namespace {

// Adds mods named by a single letter, so a dependency graph can be written in a few lines. The
// letter fixes everything about a mod: 'a' has project aaaaaaa1, version aaaaaaaV, file a.jar and
// the content "bytes of a".
class ModInstallEndToEnd : public ModrinthEndToEnd {
protected:
    static std::string pid(char c) { return std::string(7, c) + "1"; }
    static std::string vid(char c) { return std::string(7, c) + "V"; }
    // The content is 10 bytes for every letter, and the size checks in the tests below count on
    // that. The publication date is the same for all of them.
    void mod(char c, const Json& deps = Json::array()) {
        modrinth_.publish_mod(pid(c), vid(c), std::string(1, c) + ".jar", deps, "2024-06-01T00:00:00Z",
                              "bytes of " + std::string(1, c));
    }
    static Json on(char c) { return ModrinthWorld::requires_project(pid(c)); }
    // Counts downloads of any file from the CDN host, so zero means that nothing at all was
    // fetched since the log was last cleared.
    std::size_t cdn_requests() const {
        std::size_t n = 0;
        for (const auto& request : world_.requests())
            if (request.host == modrinth_.cdn_host()) ++n;
        return n;
    }
};

TEST_F(ModInstallEndToEnd, PlanInstallReuseAndAStopMidway) {
    mod('d');
    mod('b', Json::array({on('d')}));
    mod('c', Json::array({on('d')}));
    // Completes a diamond: a needs b and c, and both need d. The plan must list d once and put
    // each dependency before the mod that needs it, giving d, b, c, a.
    mod('a', Json::array({on('b'), on('c')}));
    const Json plan = ok("nolt_modrinth_plan", {{"instance", "fab"}, {"projectId", pid('a')}, {"versionId", vid('a')}});
    ASSERT_EQ(plan["items"].size(), 4u) << plan.dump();
    Json approved = Json::array();
    for (const auto& item : plan["items"]) approved.push_back(item["id"]);
    EXPECT_EQ(approved, Json::array({vid('d'), vid('b'), vid('c'), vid('a')}));
    // Four files of 10 bytes each; counting d twice would give 50.
    EXPECT_EQ(plan["downloadBytes"], 40);

    const Json args = {{"instance", "fab"},    {"projectId", pid('a')}, {"versionId", vid('a')},
                       {"approved", approved}, {"ackConflicts", false}};
    const Json installed = ok("nolt_modrinth_install_plan", args);
    ASSERT_EQ(installed.size(), 4u) << installed.dump();
    const auto instance = game_root() / "instances" / "fab";
    for (const char c : std::string("abcd")) {
        std::ifstream in(instance / "mods" / (std::string(1, c) + ".jar"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes, "bytes of " + std::string(1, c));
        // Receipts are named after the project id, unlike the jars, which keep their published
        // file names.
        EXPECT_TRUE(std::filesystem::is_regular_file(instance / "modrinth" / (pid(c) + ".json")));
    }

    // Installed mods show as such in the search.
    modrinth_.put_search(R"([["project_type:mod"],["categories:fabric"],["versions:1.21.1"],)"
                         R"(["client_side:required","client_side:optional"]])",
                         {{"hits", Json::array({ModrinthWorld::hit(pid('a'), "mod", {"fabric"}, {"1.21.1"})})}});
    const Json search_args = {{"instance", "fab"}, {"query", ""}, {"offset", 0}, {"sort", "relevance"}, {"category", ""}};
    EXPECT_EQ(ok("nolt_modrinth_search", search_args)["hits"][0]["localState"], "enabled");
    ok("nolt_set_mod_enabled", {{"id", "fab"}, {"name", "a.jar"}, {"enabled", false}});
    EXPECT_EQ(ok("nolt_modrinth_search", search_args)["hits"][0]["localState"], "disabled");
    // Switched off, the planned file is refused rather than fetched again.
    EXPECT_EQ(err("nolt_modrinth_plan", {{"instance", "fab"}, {"projectId", pid('a')}, {"versionId", vid('a')}}),
              "Ten plik znajduje się w modach wyłączonych. Włącz go w bibliotece lokalnej.");
    // The name is the one now on disk, with its suffix. The mod has to be switched on again before
    // the repeated install, since a disabled file is refused.
    ok("nolt_set_mod_enabled", {{"id", "fab"}, {"name", "a.jar.disabled"}, {"enabled", true}});
    EXPECT_EQ(ok("nolt_modrinth_search", search_args)["hits"][0]["localState"], "enabled");

    // Again: everything reused, nothing fetched.
    world_.clear_requests();
    const Json again = ok("nolt_modrinth_install_plan", args);
    for (const auto& file : again) EXPECT_TRUE(file["reused"]) << file.dump();
    EXPECT_EQ(cdn_requests(), 0u);

    // A new mod whose second file arrives damaged: the first stays, receipted.
    mod('y');
    mod('z');
    mod('x', Json::array({on('y'), on('z')}));
    // Only z.jar is damaged. The approved order is y, z, x, so one file is finished when the
    // install stops, hence "1 z 3" in the message.
    world_.set_fault(modrinth_.cdn_host(), "/data/" + pid('z') + "/versions/" + vid('z') + "/z.jar",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::wrong_bytes));
    EXPECT_EQ(err("nolt_modrinth_install_plan", {{"instance", "fab"},
                                                 {"projectId", pid('x')},
                                                 {"versionId", vid('x')},
                                                 {"approved", Json::array({vid('y'), vid('z'), vid('x')})},
                                                 {"ackConflicts", false}}),
              "Instalacja zatrzymana (przetworzono 1 z 3 plików). Poprawne pliki pozostają na dysku. "
              "Plik nie zgadza się z sumą SHA-512 lub rozmiarem Modrinth.");
    // File and receipt stand or fall together: y has both, z has neither.
    EXPECT_TRUE(std::filesystem::exists(instance / "mods" / "y.jar"));
    EXPECT_TRUE(std::filesystem::exists(instance / "modrinth" / (pid('y') + ".json")));
    EXPECT_FALSE(std::filesystem::exists(instance / "mods" / "z.jar"));
    EXPECT_FALSE(std::filesystem::exists(instance / "modrinth" / (pid('z') + ".json")));

    // A mod file changed by hand no longer matches its receipt.
    std::ofstream(instance / "mods" / "d.jar", std::ios::binary) << "edited";
    // The plan is for a, yet the edited file belongs to its indirect dependency d, so files
    // already present are compared for the whole graph.
    EXPECT_EQ(err("nolt_modrinth_plan", {{"instance", "fab"}, {"projectId", pid('a')}, {"versionId", vid('a')}}),
              "Plik d.jar ma inną zawartość. Niczego nie nadpisano.");
}

TEST_F(ModInstallEndToEnd, OneVersionAloneAndTheArgumentChecks) {
    mod('d');
    mod('a', Json::array({on('d')}));
    EXPECT_EQ(err("nolt_modrinth_install",
                  {{"instance", "fab"}, {"projectId", pid('a')}, {"versionId", vid('a')}, {"ackDependencies", false}}),
              "Potwierdź informację o zależnościach i konfliktach.");
    const Json alone = ok("nolt_modrinth_install",
                          {{"instance", "fab"}, {"projectId", pid('a')}, {"versionId", vid('a')}, {"ackDependencies", true}});
    // The count of 1 under "required" reports the dependency on d. This command installs the named
    // version alone, so d.jar must not appear in the mods folder.
    EXPECT_EQ(alone, Json({{"filename", "a.jar"}, {"version", "1.0." + vid('a')}, {"bytes", 10}, {"reused", false},
                           {"required", 1}}));
    EXPECT_FALSE(std::filesystem::exists(game_root() / "instances" / "fab" / "mods" / "d.jar"));
    EXPECT_EQ(err("nolt_modrinth_install_plan", {{"instance", "fab"},
                                                 {"projectId", pid('a')},
                                                 {"versionId", vid('a')},
                                                 {"approved", Json::array()},
                                                 {"ackConflicts", false}}),
              "Nieprawidłowa lista zatwierdzonych wersji.");
}

}  // namespace
}  // namespace nolt::e2e
