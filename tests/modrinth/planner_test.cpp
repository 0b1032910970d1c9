/*
 * Checks how a root mod is turned into an ordered install plan, using documents served by a fake
 * Modrinth and the files lying in a prepared instance. Each test publishes mods whose dependency
 * entries form a certain shape, asks for a plan of one of them, and compares either the resulting
 * order and totals or the exact refusal text. Planning does not download the mod files, so sizes
 * and hashes come from the published documents. Several tests build up state step by step, and
 * their later parts depend on what the earlier parts published or removed.
 */
#include "modrinth/planner.hpp"

#include "modrinth/modrinth_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace nolt::modrinth {
namespace {

using fakeworld::ModrinthWorld;
using testing::ModrinthFixture;
using Json = nlohmann::json;

using testing::id;
using testing::version_of;

class Planner : public ModrinthFixture {
protected:
    Planner() { make_instance("fab", "1.21.1", "Fabric"); }

    // Mod `c` (project id(c), version version_of(c), file "<c>.jar") requiring `deps`.
    Json mod(char c, const Json& deps = Json::array(), std::string bytes = "") {
        // Publishing a letter again reuses the same project and version id. The returned document
        // can be edited and put back, which is how the size tests work.
        return modrinth_.publish_mod(id(c), version_of(c), std::string(1, c) + ".jar", deps, "2024-06-01T00:00:00Z",
                                     std::move(bytes));
    }
    static Json on(char c) { return ModrinthWorld::requires_project(id(c)); }

    // Plans always target the Fabric instance from the constructor. The Vanilla case calls
    // plan_mod directly.
    Result<ModPlan> plan(char c) { return plan_mod(game_root_, "fab", id(c), version_of(c)); }

    static std::vector<std::string> order(const ModPlan& plan) {
        std::vector<std::string> out;
        for (const auto& item : plan.items) out.push_back(item.project_id);
        return out;
    }
};

TEST_F(Planner, DependenciesComeFirstInDepthFirstOrderAndOnce) {
    mod('d');
    mod('b', Json::array({on('d')}));
    // Neither o nor e is ever published. The plan still succeeds, so optional and embedded entries
    // are not followed.
    mod('c', Json::array({on('d'), ModrinthWorld::requires_project(id('o'), "optional")}));
    mod('a', Json::array({on('b'), on('c'), ModrinthWorld::requires_project(id('e'), "embedded")}));
    const auto planned = plan('a');
    ASSERT_TRUE(planned) << planned.error();
    // Mod d is needed by both b and c but appears once, ahead of the first mod that needs it. The
    // requested mod comes last.
    EXPECT_EQ(order(*planned), (std::vector<std::string>{id('d'), id('b'), id('c'), id('a')}));
    EXPECT_EQ(planned->items[0].title, "Mod " + id('d'));
    EXPECT_EQ(planned->items[0].filename, "d.jar");
    EXPECT_FALSE(planned->items[0].reused);
    std::uint64_t total = 0;
    for (const auto& item : planned->items) total += item.bytes;
    // Nothing is installed yet, so the download is the sum of all four files. Reused mods would be
    // left out.
    EXPECT_EQ(planned->download_bytes, total);
    EXPECT_EQ(planned->incompatible, 0u);

    const auto json = mod_plan_json(*planned);
    std::vector<std::string> keys;
    // Checks the order of the keys too, which holds only if the plan is written with an
    // order-keeping JSON type. Note that "id" is the version, while the project has its own key.
    for (const auto& [key, value] : json["items"][0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"projectId", "title", "id", "number", "filename", "bytes", "reused"}));
    EXPECT_EQ(json["items"][3]["id"], version_of('a'));
}

TEST_F(Planner, CyclesAndSelfRequirementsStopThePlan) {
    mod('a', Json::array({on('b')}));
    mod('b', Json::array({on('a')}));
    EXPECT_EQ(plan('a').error(), "Zależności tworzą cykl. Instalacja automatyczna została zatrzymana.");
    // A mod requiring itself is the shortest cycle and gets the same answer as the pair above.
    mod('s', Json::array({on('s')}));
    EXPECT_EQ(plan('s').error(), "Zależności tworzą cykl. Instalacja automatyczna została zatrzymana.");
}

TEST_F(Planner, TwelveModsPassAndTheThirteenthIsNeverAskedFor) {
    const std::string letters = "abcdefghijklm";  // 13 projects, each requiring the next
    // Counts down so that m, the end of the chain, is published first. The decrement inside the
    // condition ends the loop at zero without wrapping the unsigned index.
    for (std::size_t i = letters.size(); i-- > 0;) {
        mod(letters[i], i + 1 < letters.size() ? Json::array({on(letters[i + 1])}) : Json::array());
    }
    EXPECT_EQ(plan('a').error(), "Za dużo zależności w jednym pobraniu (maks. 12 modów).");
    // Must come before the plan for b, which does ask for m. A count of zero shows that the limit
    // stops the walk before the thirteenth project is requested.
    EXPECT_EQ(world_.count_requests(modrinth_.api_host(), "/v2/project/" + id('m')), 0u);
    // Starting one step later leaves b to m, exactly twelve mods, with m first because everything
    // else depends on it.
    const auto twelve = plan('b');
    ASSERT_TRUE(twelve) << twelve.error();
    EXPECT_EQ(twelve->items.size(), 12u);
    EXPECT_EQ(twelve->items.front().project_id, id('m'));
}

TEST_F(Planner, VersionsOfOneProjectMustAgree) {
    mod('d');
    // A second release of d, a month newer than dddddddV. The rest of the test turns on which of
    // the two is chosen.
    const auto other = modrinth_.publish_mod(id('d'), "dddddddX", "d-2.jar", Json::array(), "2024-07-01T00:00:00Z");
    // Builds a requirement on d that insists on one version, in contrast to on('d'), which leaves
    // the choice to the planner.
    auto named = [](const std::string& version) {
        auto d = ModrinthWorld::requires_project(id('d'));
        d["version_id"] = version;
        return d;
    };
    mod('b', Json::array({named(version_of('d'))}));
    mod('c', Json::array({named("dddddddX")}));
    mod('a', Json::array({on('b'), on('c')}));
    EXPECT_EQ(plan('a').error(), "Dwie zależności wymagają różnych wersji tego samego moda.");

    // One names a version, the other none: that version, planned once.
    mod('e');
    // Mod b is listed first and pins dddddddV, so d is already planned when the open requirement
    // is reached. That requirement accepts the planned version although dddddddX is newer.
    mod('x', Json::array({on('b'), on('d')}));
    const auto planned = plan('x');
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_EQ(order(*planned), (std::vector<std::string>{id('d'), id('b'), id('x')}));
    EXPECT_EQ(planned->items[0].id, version_of('d'));

    // Unnamed alone: the newest accepted release.
    mod('y', Json::array({on('d')}));
    const auto newest = plan('y');
    ASSERT_TRUE(newest) << newest.error();
    EXPECT_EQ(newest->items[0].id, other["id"]);
}

TEST_F(Planner, DependenciesWithoutAProjectAreFollowedThroughTheirVersion) {
    mod('d');
    // With no project given, the planner has to read the version document to learn that dddddddV
    // belongs to d.
    Json by_version = {{"project_id", nullptr}, {"version_id", version_of('d')}, {"dependency_type", "required"}};
    mod('a', Json::array({by_version}));
    const auto planned = plan('a');
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_EQ(order(*planned), (std::vector<std::string>{id('d'), id('a')}));

    // Only a file name, with neither project nor version to follow, so the user has to fetch it by
    // hand. An empty project id, as in g below, is a different error.
    mod('f', Json::array({Json{{"file_name", "x.jar"}, {"dependency_type", "required"}}}));
    EXPECT_EQ(plan('f').error(), "Zależność wymaga zewnętrznego pliku. Zainstaluj ją ręcznie.");
    mod('g', Json::array({Json{{"project_id", ""}, {"dependency_type", "required"}}}));
    EXPECT_EQ(plan('g').error(), "Zależność nie wskazuje poprawnego projektu Modrinth.");
    // The version can be found but its document names no project, so the lookup used above for d
    // comes to nothing.
    auto orphan = modrinth_.publish_mod(id('o'), version_of('o'), "o.jar");
    orphan.erase("project_id");
    modrinth_.put_version(orphan);
    mod('h', Json::array({Json{{"version_id", version_of('o')}, {"dependency_type", "required"}}}));
    EXPECT_EQ(plan('h').error(), "Brak projektu zależności.");
}

TEST_F(Planner, DeclaredIncompatibilitiesCountOrRefuse) {
    mod('b');
    auto against = [](char c, std::optional<std::string> version) {
        Json d = ModrinthWorld::requires_project(id(c), "incompatible");
        if (version) d["version_id"] = *version;
        return d;
    };
    // An incompatibility without a version covers every version of b, and b is in the same plan,
    // so this is a refusal and not a count. The message names a, the mod declaring it.
    mod('a', Json::array({on('b'), against('b', std::nullopt)}));
    EXPECT_EQ(plan('a').error(), "Zadeklarowany konflikt w planie instalacji: Mod " + id('a') + ".");
    // The plan holds bbbbbbbV while the conflict names bbbbbbbX. It is only counted, so that the
    // user can be warned.
    mod('c', Json::array({on('b'), against('b', "bbbbbbbX")}));
    const auto other_version = plan('c');
    ASSERT_TRUE(other_version) << other_version.error();
    EXPECT_EQ(other_version->incompatible, 1u);
    // Neither z nor y is part of the plan, so both are counted and neither refuses it.
    mod('e', Json::array({against('z', std::nullopt), against('y', std::nullopt)}));
    const auto unplanned = plan('e');
    ASSERT_TRUE(unplanned) << unplanned.error();
    EXPECT_EQ(unplanned->incompatible, 2u);
}

TEST_F(Planner, FileNamesMustDifferBeyondCase) {
    // Example.jar and example.JAR would be one file on a file system that ignores case, and the
    // second would land on the first.
    modrinth_.publish_mod(id('b'), version_of('b'), "Example.jar");
    modrinth_.publish_mod(id('a'), version_of('a'), "example.JAR", Json::array({on('b')}));
    EXPECT_EQ(plan('a').error(), "Dwa mody używają tej samej nazwy pliku.");
}

TEST_F(Planner, TheDownloadLimitCountsOnlyNewFiles) {
    // Sizes are taken from the documents; the limit is judged before any download.
    auto big = [&](char c, std::uint64_t size, const Json& deps) {
        // Changes the announced size only; the published file stays small. The edited document
        // must be put back, since mod() has already served the original.
        auto v = mod(c, deps);
        v["files"][0]["size"] = size;
        modrinth_.put_version(v);
    };
    // Names the exact version, so that the planner has no choice of release and uses the document
    // with the edited size.
    const auto at = [](char c) {
        auto d = on(c);
        d["version_id"] = version_of(c);
        return d;
    };
    big('b', 67108864, Json::array());
    big('c', 67108864, Json::array());
    big('a', 67108864, Json::array({at('b'), at('c')}));
    // Three files of 64 MiB make 201326592 bytes, exactly 192 MiB, which still passes. With the
    // single byte of d, the plan for e comes to 201326593 and is refused.
    const auto exact = plan('a');
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_EQ(exact->download_bytes, 201326592u);
    big('d', 1, Json::array());
    big('e', 67108864, Json::array({at('b'), at('c'), at('d')}));
    EXPECT_EQ(plan('e').error(), "Pobranie przekracza limit 192 MiB.");
}

TEST_F(Planner, InstalledModsKeepTheirVersionAndAreReused) {
    const std::string bytes = "the installed jar";
    const auto installed = mod('d', Json::array(), bytes);
    std::ofstream(mods_folder("fab") / "d.jar", std::ios::binary) << bytes;
    // The receipt carries the hash from the published document and the file holds the same bytes.
    // Both have to agree for the mod to be reused.
    write_receipt("fab", id('d'),
                  Json{{"project", id('d')}, {"version_id", version_of('d')}, {"filename", "d.jar"},
                       {"sha512", installed["files"][0]["hashes"]["sha512"]}}
                      .dump(2));
    // A newer release exists, but the installed one stays.
    modrinth_.publish_mod(id('d'), "dddddddN", "d-new.jar", Json::array(), "2030-01-01T00:00:00Z");
    mod('a', Json::array({on('d')}));
    const auto planned = plan('a');
    ASSERT_TRUE(planned) << planned.error();
    ASSERT_EQ(planned->items.size(), 2u);
    EXPECT_EQ(planned->items[0].id, version_of('d'));
    EXPECT_TRUE(planned->items[0].reused);
    // Item 0 is the reused d, so only the file of a is left to download.
    EXPECT_EQ(planned->download_bytes, planned->items[1].bytes);

    // Naming another version of an installed mod is refused.
    auto pin = ModrinthWorld::requires_project(id('d'));
    pin["version_id"] = "dddddddN";
    mod('p', Json::array({pin}));
    EXPECT_EQ(plan('p').error(), "Inna wersja moda Mod " + id('d') + " jest aktywna. Wyłącz ją przed zmianą.");

    // Switched off, it counts as not installed: the newest release is planned.
    std::filesystem::rename(mods_folder("fab") / "d.jar", mods_folder("fab") / "d.jar.disabled");
    const auto replanned = plan('a');
    ASSERT_TRUE(replanned) << replanned.error();
    EXPECT_EQ(replanned->items[0].id, "dddddddN");
    EXPECT_FALSE(replanned->items[0].reused);
}

TEST_F(Planner, TheInstanceStateRefusesWhatCannotGoIn) {
    mod('a');
    // The steps share one instance, so each obstacle is removed before the next is laid. Otherwise
    // the earlier one could answer first.
    std::ofstream(mods_folder("fab") / "a.jar.disabled") << "x";
    EXPECT_EQ(plan('a').error(), "Ten plik znajduje się w modach wyłączonych. Włącz go w bibliotece lokalnej.");
    std::filesystem::remove(mods_folder("fab") / "a.jar.disabled");
    // No receipt covers this file. Its name is the planned one and its content differs, so it is
    // kept and the plan stops.
    std::ofstream(mods_folder("fab") / "a.jar") << "hand-copied";
    EXPECT_EQ(plan('a').error(), "Plik a.jar ma inną zawartość. Niczego nie nadpisano.");
    std::filesystem::remove(mods_folder("fab") / "a.jar");
    // A number where the project id should be text. Any refusal will do here, so the wording is
    // left open.
    write_receipt("fab", id('a'), "{\"project\": 5}");
    EXPECT_FALSE(plan('a'));
    // A Vanilla instance has no mod loader, so no mod can be planned for it.
    make_instance("van", "1.21.1", "Vanilla");
    EXPECT_EQ(plan_mod(game_root_, "van", id('a'), version_of('a')).error(),
              "Wymagana obsługiwana wersja gry i modloader.");
}

}  // namespace
}  // namespace nolt::modrinth
