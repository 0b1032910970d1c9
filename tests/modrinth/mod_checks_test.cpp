/*
 * Checks which Modrinth versions and projects are accepted as mods, and with which message the
 * others are refused. base_version is a version that passes every rule for Fabric 1.21.1; tests
 * take a fresh copy, change it and run it through accept_mod_version or the functions that choose
 * from a list. The ModFetches tests work over HTTP: a project or version is stored with the fake
 * host first and fetched afterwards. Messages are compared whole, so the order of the checks
 * matters where a change breaks two rules at once.
 */
#include "modrinth/mod_checks.hpp"

#include "core/modrinth_client.hpp"
#include "modrinth/modrinth_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nolt::modrinth {
namespace {

using testing::ModrinthFixture;
using testing::some_sha512;

// Parses anew on each call, so a test may change its copy freely. The id, project, file name and
// URL belong together: changing one of them alone makes the version fail the URL or identity
// check.
nlohmann::json base_version() {
    return nlohmann::json::parse(R"({
        "id": "IZskON6d", "project_id": "AANobbMI", "status": "listed", "version_type": "release",
        "name": "Sodium 0.6", "version_number": "mc1.21.1-0.6.0", "date_published": "2024-10-01T10:00:00Z",
        "loaders": ["fabric", "quilt"], "game_versions": ["1.21", "1.21.1"], "dependencies": [],
        "files": [{"filename": "sodium.jar", "primary": true, "size": 1000, "file_type": null,
                   "url": "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar",
                   "hashes": {"sha512": ")" + some_sha512() + R"("}}]})");
}

// One edit to the base version and the message it should lead to. change works in place on a copy
// made for that row.
struct VersionCase {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    const char* message;  // nullptr: accepted
};

TEST(ModVersionAcceptance, EachRuleHasItsMessage) {
    // The written return type keeps this a reference. Without it the lambda would return a copy,
    // and the edits in the rows below would be lost.
    const auto file = [](nlohmann::json& v) -> nlohmann::json& { return v["files"][0]; };
    // Limits are tested from both sides: 30 and 31 files, 100 and 101 dependencies, and 64 × 1024
    // × 1024 = 67108864 bytes against one more. The 171-byte name is 167 letters and .jar. The
    // rows for the zip, the long name and the unsafe name leave the URL as it was, so it no longer
    // fits either; the name message shows that the name is checked first. With no file marked
    // primary the first one is used, unlike in pick_primary_file. A size of 1.0 is refused because
    // it is stored as floating point.
    const VersionCase cases[] = {
        {"the base", [](auto&) {}, nullptr},
        {"no id", [](auto& v) { v.erase("id"); }, "Nieprawidłowa wersja."},
        {"bad id", [](auto& v) { v["id"] = "IZskON6"; }, "Nieprawidłowa wersja."},
        {"other project", [](auto& v) { v["project_id"] = "BBBBBBBB"; },
         "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera."},
        {"unlisted", [](auto& v) { v["status"] = "unlisted"; },
         "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera."},
        {"beta", [](auto& v) { v["version_type"] = "beta"; },
         "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera."},
        {"other loader", [](auto& v) { v["loaders"] = {"forge"}; },
         "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera."},
        {"other game", [](auto& v) { v["game_versions"] = {"1.20.4"}; },
         "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera."},
        {"no files", [](auto& v) { v["files"] = nlohmann::json::array(); }, "Brak plików wersji."},
        {"31 files", [&](auto& v) { v["files"] = nlohmann::json::array(); for (int i = 0; i < 31; ++i) v["files"].push_back(base_version()["files"][0]); },
         "Brak plików wersji."},
        {"30 files", [&](auto& v) { v["files"] = nlohmann::json::array(); for (int i = 0; i < 30; ++i) v["files"].push_back(base_version()["files"][0]); },
         nullptr},
        {"no primary: the first file", [&](auto& v) { file(v)["primary"] = false; }, nullptr},
        {"upper-case JAR", [&](auto& v) {
             // Name and URL change together, since the URL must end in the file's own name; with
             // one changed this would test the mismatch instead.
             file(v)["filename"] = "Example.JAR";
             file(v)["url"] = "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/Example.JAR";
         }, nullptr},
        {"zip file", [&](auto& v) { file(v)["filename"] = "sodium.zip"; }, "Nieobsługiwana nazwa pliku JAR."},
        {"171-byte name", [&](auto& v) { file(v)["filename"] = std::string(167, 'a') + ".jar"; },
         "Nieobsługiwana nazwa pliku JAR."},
        {"unsafe name", [&](auto& v) { file(v)["filename"] = "a:b.jar"; }, "Nieobsługiwana nazwa pliku JAR."},
        {"file type unknown", [&](auto& v) { file(v)["file_type"] = "unknown"; }, nullptr},
        {"no file type", [&](auto& v) { file(v).erase("file_type"); }, nullptr},
        {"sources jar", [&](auto& v) { file(v)["file_type"] = "sources-jar"; }, "Nie jest to główny plik moda."},
        {"url on the api", [&](auto& v) {
             file(v)["url"] = "https://api.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar";
         }, "Odrzucono nieprawidłowy adres CDN Modrinth."},
        {"url of another file", [&](auto& v) {
             file(v)["url"] = "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/other.jar";
         }, "Odrzucono nieprawidłowy adres CDN Modrinth."},
        {"no sha512", [&](auto& v) { file(v)["hashes"].erase("sha512"); }, "Brak poprawnej sumy SHA-512."},
        {"short sha512", [&](auto& v) { file(v)["hashes"]["sha512"] = std::string(127, 'a'); },
         "Brak poprawnej sumy SHA-512."},
        {"upper-case sha512", [&](auto& v) { file(v)["hashes"]["sha512"] = std::string(128, 'F'); }, nullptr},
        {"size 64 MiB", [&](auto& v) { file(v)["size"] = 67108864; }, nullptr},
        {"size over 64 MiB", [&](auto& v) { file(v)["size"] = 67108865; }, "Nieprawidłowy rozmiar moda."},
        {"size 0", [&](auto& v) { file(v)["size"] = 0; }, "Nieprawidłowy rozmiar moda."},
        {"size -1", [&](auto& v) { file(v)["size"] = -1; }, "Nieprawidłowy rozmiar moda."},
        {"size 1.5", [&](auto& v) { file(v)["size"] = 1.5; }, "Nieprawidłowy rozmiar moda."},
        {"size 1.0", [&](auto& v) { file(v)["size"] = 1.0; }, "Nieprawidłowy rozmiar moda."},
        {"size text", [&](auto& v) { file(v)["size"] = "1000"; }, "Nieprawidłowy rozmiar moda."},
        {"no dependencies", [](auto& v) { v.erase("dependencies"); }, "Nieprawidłowa lista zależności."},
        {"100 dependencies", [](auto& v) { v["dependencies"] = nlohmann::json::array(); for (int i = 0; i < 100; ++i) v["dependencies"].push_back({{"dependency_type", "optional"}}); },
         nullptr},
        {"101 dependencies", [](auto& v) { v["dependencies"] = nlohmann::json::array(); for (int i = 0; i < 101; ++i) v["dependencies"].push_back({{"dependency_type", "optional"}}); },
         "Nieprawidłowa lista zależności."},
    };
    for (const auto& c : cases) {
        auto version = base_version();
        c.change(version);
        const auto accepted = accept_mod_version(version, "AANobbMI", "1.21.1", "fabric");
        if (c.message) {
            // A wrongly accepted version holds no error to read, so the test stops here instead of
            // going on to the next line. In the other branch the error is streamed only when the
            // check fails.
            ASSERT_FALSE(accepted) << c.what;
            EXPECT_EQ(accepted.error(), c.message) << c.what;
        } else {
            EXPECT_TRUE(accepted) << c.what << ": " << accepted.error();
        }
    }
}

TEST(ModVersionAcceptance, FillsTheEntryAndTheFile) {
    auto version = base_version();
    version["files"][0]["hashes"]["sha512"] = std::string(128, 'F');
    version["dependencies"] = nlohmann::json::parse(
        R"([{"dependency_type":"required"},{"dependency_type":"incompatible"},{"dependency_type":"optional"}])");
    // Ten characters over what the entry keeps: the name is cut to 120 and does not get the
    // version refused.
    version["name"] = std::string(130, 'n');
    const auto accepted = accept_mod_version(version, "AANobbMI", "1.21.1", "fabric");
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->entry.id, "IZskON6d");
    EXPECT_EQ(accepted->entry.number, "mc1.21.1-0.6.0");
    EXPECT_EQ(accepted->entry.name, std::string(120, 'n'));
    EXPECT_EQ(accepted->entry.filename, "sodium.jar");
    EXPECT_EQ(accepted->entry.bytes, 1000u);
    EXPECT_EQ(accepted->entry.required, 1u);
    EXPECT_EQ(accepted->entry.incompatible, 1u);
    EXPECT_EQ(accepted->entry.game_versions, (std::vector<std::string>{"1.21", "1.21.1"}));
    EXPECT_EQ(accepted->entry.published, "2024-10-01T10:00:00Z");
    EXPECT_EQ(accepted->file.sha512, std::string(128, 'f'));
    EXPECT_EQ(accepted->file.url, "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar");
}

TEST(ModVersionAcceptance, TheRealChunkyVersionIsAccepted) {
    // These answers may be missing where the tests run; then the test is skipped and not failed.
    if (fakeworld::real_modrinth_fixtures().empty()) GTEST_SKIP() << "the real Modrinth answers are not present";
    const auto list = fakeworld::read_modrinth_fixture("project_chunky_version.filtered-fabric-1.21.1.json");
    const auto accepted = accept_mod_version(list.at(0), "fALzjamp", "1.21.1", "fabric");
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->entry.id, "dPliWter");
    EXPECT_EQ(accepted->entry.filename, "Chunky-1.4.16.jar");
    EXPECT_EQ(accepted->entry.required, 1u);
    EXPECT_EQ(accepted->entry.published, "2024-06-17T06:00:13.853652Z");
    // The beta-only list and the Forge 1.12.2 list give nothing for Fabric 1.21.1.
    EXPECT_TRUE(accepted_mod_versions(fakeworld::read_modrinth_fixture("project_version.only-beta.json"), "3wmN97b8",
                                      "1.21.1", "fabric")
                    .empty());
    EXPECT_TRUE(accepted_mod_versions(
                    fakeworld::read_modrinth_fixture("project_entityculling_version.filtered-forge-1.12.2.json"),
                    "NNAgCjsB", "1.12.2", "fabric")
                    .empty());
    // The same list gives one version for Forge, so the empty result above comes from the loader
    // and not from a damaged answer.
    EXPECT_EQ(accepted_mod_versions(
                  fakeworld::read_modrinth_fixture("project_entityculling_version.filtered-forge-1.12.2.json"),
                  "NNAgCjsB", "1.12.2", "forge")
                  .size(),
              1u);
}

TEST(NewestAcceptedVersion, GreatestDateWinsTiesGoLaterAndUndatedOnlyAlone) {
    // Makes an acceptable version with its own id and date. The id is in the CDN URL as well, so
    // the URL is built again; otherwise the version would be refused before dates matter. nullopt
    // removes the date.
    const auto with = [](const char* id, std::optional<const char*> date) {
        auto v = base_version();
        v["id"] = id;
        v["files"][0]["url"] = std::string("https://cdn.modrinth.com/data/AANobbMI/versions/") + id + "/sodium.jar";
        if (date) v["date_published"] = *date;
        else v.erase("date_published");
        return v;
    };
    // Carries the latest date of all but is refused as a beta, so it must never win.
    auto beta = with("betabeta", "2030-01-01T00:00:00Z");
    beta["version_type"] = "beta";
    // bbbbbbbb and cccccccc share the greatest date, and the later of them in the list wins.
    // dddddddd comes after both but has no date, so it cannot displace them.
    const nlohmann::json versions = {with("aaaaaaaa", "2024-01-01T00:00:00Z"), with("bbbbbbbb", "2024-02-01T00:00:00Z"),
                                     with("cccccccc", "2024-02-01T00:00:00Z"), with("dddddddd", std::nullopt), beta};
    const auto* newest = newest_accepted_version(versions, "AANobbMI", "1.21.1", "fabric");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->at("id"), "cccccccc");

    // With no dated version left that is accepted, position decides, and the last accepted one is
    // taken. beta has a date but does not count.
    const nlohmann::json undated = {with("dddddddd", std::nullopt), with("eeeeeeee", std::nullopt), beta};
    ASSERT_NE(newest_accepted_version(undated, "AANobbMI", "1.21.1", "fabric"), nullptr);
    EXPECT_EQ(newest_accepted_version(undated, "AANobbMI", "1.21.1", "fabric")->at("id"), "eeeeeeee");
    EXPECT_EQ(newest_accepted_version(nlohmann::json::array({beta}), "AANobbMI", "1.21.1", "fabric"), nullptr);
}

TEST(ModLoaders, MapExactlyWithCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"Fabric", "fabric"}, {"Quilt", "quilt"}, {"Forge", "forge"}, {"NeoForge", "neoforge"},
        {"Vanilla", nullptr}, {"fabric", nullptr}, {"FABRIC", nullptr},  {"", nullptr},
    };
    // A null name means the loader must be refused. For a wanted name value_or gives an empty text
    // on failure, which matches none of them, so the row is reported without reading a missing
    // value.
    for (const auto& [loader, name] : cases) {
        const auto mapped = map_loader_to_modrinth(loader);
        if (name) EXPECT_EQ(mapped.value_or(""), name) << loader;
        else EXPECT_EQ(mapped.error(), "Wybierz obsługiwany modloader.") << loader;
    }
}

class ModFetches : public ModrinthFixture {};

TEST_F(ModFetches, TheInstanceGateWantsAModLoaderAndASupportedVersion) {
    make_instance("fab", "1.21.1", "Fabric");
    // van has a usable version but no mod loader, old the reverse; both give the same text. none
    // is never made and gets another.
    make_instance("van", "1.21.1", "Vanilla");
    make_instance("old", "1.19.4", "Fabric");
    EXPECT_TRUE(read_mod_instance_profile(game_root_, "fab"));
    EXPECT_EQ(read_mod_instance_profile(game_root_, "van").error(), "Wymagana obsługiwana wersja gry i modloader.");
    EXPECT_EQ(read_mod_instance_profile(game_root_, "old").error(), "Wymagana obsługiwana wersja gry i modloader.");
    EXPECT_EQ(read_mod_instance_profile(game_root_, "none").error(), "Najpierw przygotuj katalog instancji.");
}

TEST_F(ModFetches, ProjectsMustBeApprovedClientModsForTheLoaderAndVersion) {
    auto client = modrinth_http_client();
    ASSERT_TRUE(client);
    EXPECT_EQ(fetch_mod_project(*client, "AANobb", "1.21.1", "fabric").error(), "Nieprawidłowy projekt Modrinth.");
    // The id has six characters, so it is refused before a request is sent.
    EXPECT_TRUE(world_.requests().empty());

    // client_side refuses a project only when it is the text unsupported; a missing value or a
    // number passes. The row with 1.21 alone shows that game versions must match exactly: 1.21
    // does not stand for 1.21.1.
    const std::pair<std::function<void(nlohmann::json&)>, bool> cases[] = {
        {[](auto&) {}, true},
        {[](auto& p) { p["client_side"] = "optional"; }, true},
        {[](auto& p) { p.erase("client_side"); }, true},
        {[](auto& p) { p["client_side"] = 3; }, true},
        {[](auto& p) { p["client_side"] = "unsupported"; }, false},
        {[](auto& p) { p["id"] = "BBBBBBBB"; }, false},
        {[](auto& p) { p["project_type"] = "modpack"; }, false},
        {[](auto& p) { p["status"] = "draft"; }, false},
        {[](auto& p) { p["loaders"] = {"forge"}; }, false},
        {[](auto& p) { p["game_versions"] = {"1.21"}; }, false},
    };
    for (const auto& [change, accepted] : cases) {
        auto project = fakeworld::ModrinthWorld::project("AANobbMI", "mod", {"fabric"}, {"1.21", "1.21.1"});
        change(project);
        // The answer is stored under the asked id whatever the body says, so the row with BBBBBBBB
        // is an answer about another project. Each row overwrites the last.
        modrinth_.put_answer_text("/v2/project/AANobbMI", project.dump());
        const auto fetched = fetch_mod_project(*client, "AANobbMI", "1.21.1", "fabric");
        EXPECT_EQ(fetched.has_value(), accepted) << project.dump();
        if (!accepted) {
            EXPECT_EQ(fetched.error(), "Projekt nie jest zatwierdzonym modem klienta dla tej wersji i modloadera.");
        }
    }
}

TEST_F(ModFetches, TheRealFabricApiProjectPasses) {
    if (fakeworld::real_modrinth_fixtures().empty()) GTEST_SKIP() << "the real Modrinth answers are not present";
    modrinth_.put_project(fakeworld::read_modrinth_fixture("project_fabric-api.json"));
    auto client = modrinth_http_client();
    ASSERT_TRUE(client);
    EXPECT_TRUE(fetch_mod_project(*client, "P7dR8mSH", "1.21.1", "fabric"));
    EXPECT_FALSE(fetch_mod_project(*client, "P7dR8mSH", "1.21.1", "forge"));
}

TEST_F(ModFetches, VersionsAreAskedByLoaderThenGameVersion) {
    modrinth_.put_version_list("AANobbMI", nlohmann::json::array());
    auto client = modrinth_http_client();
    ASSERT_TRUE(client);
    // An empty list is a valid answer, not an error.
    ASSERT_TRUE(fetch_project_versions(*client, "AANobbMI", "quilt", "1.20.1"));
    const auto requests = modrinth_.requests("/v2/project/AANobbMI/version");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (fakeworld::QueryPairs{{"loaders", "[\"quilt\"]"}, {"game_versions", "[\"1.20.1\"]"}}));
}

TEST_F(ModFetches, OneVersionMustCarryTheAskedId) {
    auto client = modrinth_http_client();
    ASSERT_TRUE(client);
    EXPECT_EQ(fetch_modrinth_version(*client, "bad-id!!").error(), "Nieprawidłowy identyfikator zależności.");
    auto version = base_version();
    modrinth_.put_version(version);
    EXPECT_TRUE(fetch_modrinth_version(*client, "IZskON6d"));
    // The body keeps the id IZskON6d under another address, so the comparison has to use the id in
    // the body and not rely on the path.
    modrinth_.put_answer_text("/v2/version/OTHERone", version.dump());
    EXPECT_EQ(fetch_modrinth_version(*client, "OTHERone").error(), "Niezgodny identyfikator wersji.");
}

}  // namespace
}  // namespace nolt::modrinth
