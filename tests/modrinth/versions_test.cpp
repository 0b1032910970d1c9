/*
 * Checks how Modrinth version lists are accepted, ordered, cut to 50 and turned into JSON, for
 * mods and for resources. The first tests call order_and_cut and parse_resource_version directly;
 * the VersionLists fixture then runs list_mod_versions and list_resource_versions against a fake
 * service that holds projects and their version lists. Two kinds of failure are kept apart
 * throughout: a single unusable version is left out silently, while a bad instance, project or
 * answer as a whole fails the call with its own text. Order is checked by id, so tests number
 * their versions through id_of.
 */
#include "modrinth/versions.hpp"

#include "core/modrinth_client.hpp"
#include "modrinth/modrinth_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nolt::modrinth {
namespace {

using fakeworld::ModrinthWorld;
using testing::ModrinthFixture;
using testing::some_sha512;

// Pads to the 8 characters of a Modrinth id, so id_of(5) is "v5xxxxxx" and id_of(20) is
// "v20xxxxx". Different numbers give different ids. n must be non-negative and have at most 7
// digits, or the unsigned subtraction wraps round.
std::string id_of(int n) {
    std::string id = "v" + std::to_string(n);
    return id + std::string(8 - id.size(), 'x');
}

TEST(VersionOrder, NewestFirstStableAndCutToFifty) {
    std::vector<VersionEntry> entries;
    for (int i = 0; i < 60; ++i) {
        VersionEntry e;
        e.id = id_of(i);
        e.published = "2024-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i % 28 + 1) + "T00:00:00Z";
        entries.push_back(e);
    }
    // The edge cases of the sort key: an empty date, two equal dates, and a date that is a prefix
    // of those two. Dates are compared as text, where a prefix is the smaller value, so entry 8
    // without its Z comes right after 6 and 7.
    entries[5].published = "";
    entries[6].published = entries[7].published = "2099-01-01T00:00:00Z";
    entries[8].published = "2099-01-01T00:00:00";  // a prefix of the two above
    // Sorting a copy keeps entries in its original order, so the checks can still refer to it by
    // index.
    auto sorted = entries;
    order_and_cut(sorted);
    ASSERT_EQ(sorted.size(), 50u);
    // Entries 6 and 7 have the same date, so only a stable sort is sure to leave 6 in front.
    EXPECT_EQ(sorted[0].id, entries[6].id);
    EXPECT_EQ(sorted[1].id, entries[7].id);
    EXPECT_EQ(sorted[2].id, entries[8].id);
    // Neighbours may be equal because the days repeat, hence GE and not GT.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i - 1].published, sorted[i].published);
    // The undated one sorts last and so falls off.
    for (const auto& e : sorted) EXPECT_NE(e.id, entries[5].id);

    // Short lists keep equal keys in the answer's order too.
    std::vector<VersionEntry> two{entries[6], entries[7]}, one{entries[0]}, none;
    order_and_cut(two);
    EXPECT_EQ(two[0].id, entries[6].id);
    // Lists of one and of none must pass through without reading beyond their end.
    order_and_cut(one);
    order_and_cut(none);
    EXPECT_EQ(one.size(), 1u);
}

// A resource version that meets every rule for project RRRRRRRR and game 1.21.1; tests spoil one
// part of it at a time. The JSON quotes around the hash are inside the two raw strings, so the
// hash is inserted between them without quotes of its own.
nlohmann::json pack_version() {
    return nlohmann::json::parse(R"({
        "id": "PPPPPPP1", "project_id": "RRRRRRRR", "status": "listed", "version_type": "release",
        "name": "Faithful", "version_number": "1.0", "date_published": "2024-05-01T00:00:00Z",
        "game_versions": ["1.21.1"], "loaders": ["minecraft"], "dependencies": [],
        "files": [{"filename": "Faithful.zip", "primary": true, "size": 1000,
                   "url": "https://cdn.modrinth.com/data/RRRRRRRR/versions/PPPPPPP1/Faithful.zip",
                   "hashes": {"sha512": ")" + some_sha512() + R"("}}]})");
}

TEST(ResourceVersionAcceptance, EachRuleHasItsMessage) {
    // The return type is spelled out because plain deduction would return a copy, and the changes
    // made through it would be lost.
    const auto file = [](nlohmann::json& v) -> nlohmann::json& { return v["files"][0]; };
    // Each row is a label, a change to the base and the expected text, with nullptr meaning the
    // version must be accepted. The size limit includes its end: 134217728 is 128 * 1024 * 1024
    // and passes, one byte more fails. A missing dependency list is refused, whereas the empty one
    // in the base is fine.
    const std::tuple<const char*, std::function<void(nlohmann::json&)>, const char*> cases[] = {
        {"the base", [](auto&) {}, nullptr},
        {"capital ZIP", [&](auto& v) {
             // The extension is matched without regard to case. Name and address change together
             // so that the address still ends in the file's name.
             file(v)["filename"] = "PACK.ZIP";
             file(v)["url"] = "https://cdn.modrinth.com/data/RRRRRRRR/versions/PPPPPPP1/PACK.ZIP";
         }, nullptr},
        {"bad id", [](auto& v) { v["id"] = 5; }, "Nieprawidłowa wersja."},
        {"beta", [](auto& v) { v["version_type"] = "beta"; }, "Nieprawidłowe wydanie zasobów."},
        {"archived", [](auto& v) { v["status"] = "archived"; }, "Nieprawidłowe wydanie zasobów."},
        {"other game", [](auto& v) { v["game_versions"] = {"1.21"}; }, "Nieprawidłowe wydanie zasobów."},
        {"other project", [](auto& v) { v["project_id"] = "XXXXXXXX"; }, "Nieprawidłowe wydanie zasobów."},
        {"no files", [](auto& v) { v.erase("files"); }, "Brak plików wersji."},
        {"not primary", [&](auto& v) { file(v).erase("primary"); }, "Brak głównego pliku ZIP."},
        {"a jar", [&](auto& v) { file(v)["filename"] = "Faithful.jar"; }, "Nieprawidłowa nazwa ZIP."},
        {"url on the api host", [&](auto& v) {
             // Only the host differs from the base address, so the path being right does not help
             // a file served from elsewhere.
             file(v)["url"] = "https://api.modrinth.com/data/RRRRRRRR/versions/PPPPPPP1/Faithful.zip";
         }, "Odrzucono nieprawidłowy adres CDN Modrinth."},
        {"url with a query", [&](auto& v) {
             file(v)["url"] = "https://cdn.modrinth.com/data/RRRRRRRR/versions/PPPPPPP1/Faithful.zip?x";
         }, "Odrzucono nieprawidłowy adres CDN Modrinth."},
        {"no sha512", [&](auto& v) { file(v)["hashes"] = nlohmann::json::object(); }, "Brak poprawnej sumy SHA-512."},
        {"128 MiB", [&](auto& v) { file(v)["size"] = 134217728; }, nullptr},
        {"over 128 MiB", [&](auto& v) { file(v)["size"] = 134217729; }, "Nieprawidłowy rozmiar ZIP."},
        {"no dependencies", [](auto& v) { v.erase("dependencies"); }, "Nieprawidłowa lista zależności."},
    };
    for (const auto& [what, change, message] : cases) {
        // The base is built anew for each row, as the changes edit it in place.
        auto version = pack_version();
        change(version);
        const auto parsed = parse_resource_version(version, "RRRRRRRR", "1.21.1");
        // ASSERT comes before the error or the value is read, since each exists in only one of the
        // two outcomes.
        if (message) {
            ASSERT_FALSE(parsed) << what;
            EXPECT_EQ(parsed.error(), message) << what;
        } else {
            ASSERT_TRUE(parsed) << what << ": " << parsed.error();
            EXPECT_EQ(parsed->filename, parsed->entry.filename);
        }
    }
}

// Fixture for the list calls, with one project of each type. The projects must be registered
// because the list functions check the project itself as well as its versions. The instances match
// those of the search tests: usable, without a loader, and with an unsupported game version.
class VersionLists : public ModrinthFixture {
protected:
    VersionLists() {
        make_instance("fab", "1.21.1", "Fabric");
        make_instance("van", "1.21.1", "Vanilla");
        make_instance("old", "1.19.4", "Fabric");
        modrinth_.put_project(ModrinthWorld::project("AANobbMI", "mod", {"fabric"}, {"1.21.1"}));
        modrinth_.put_project(ModrinthWorld::project("RRRRRRRR", "resourcepack", {"minecraft"}, {"1.21.1"}));
        modrinth_.put_project(ModrinthWorld::project("SSSSSSSS", "shader", {"iris"}, {"1.21.1"}));
    }

    // Gives a version that "fab" accepts, with id and file name made from n, so a test can spoil
    // one field and later find the version by its number.
    nlohmann::json mod_version(int n, const std::string& date) {
        return modrinth_.version("AANobbMI", id_of(n), "mod-" + std::to_string(n) + ".jar", {"fabric"}, {"1.21.1"}, date);
    }
};

TEST_F(VersionLists, ModListAcceptsOrdersAndCuts) {
    nlohmann::json answer = nlohmann::json::array();
    // 55 accepted versions: dates from old to new, two equal, two undated.
    for (int i = 0; i < 55; ++i) answer.push_back(mod_version(i, "2024-03-" + std::to_string(10 + i % 20) + "T00:00:" + std::to_string(10 + i) + "Z"));
    // The two newest share one date, so they must come out in the order of the answer, 20 before
    // 21.
    answer[20]["date_published"] = answer[21]["date_published"] = "2030-01-01T00:00:00Z";
    answer[30].erase("date_published");
    answer[31].erase("date_published");
    // Refused ones are left out silently.
    auto beta = mod_version(90, "2099-01-01T00:00:00Z");
    beta["version_type"] = "beta";
    auto forge = mod_version(91, "2099-01-01T00:00:00Z");
    forge["loaders"] = {"forge"};
    answer.push_back(beta);
    answer.push_back(forge);
    answer.push_back("junk");
    modrinth_.put_version_list("AANobbMI", answer);

    const auto list = list_mod_versions(game_root_, "fab", "AANobbMI");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 50u);
    EXPECT_EQ((*list)[0].id, id_of(20));
    EXPECT_EQ((*list)[1].id, id_of(21));
    for (const auto& entry : *list) {
        EXPECT_NE(entry.id, id_of(30));
        EXPECT_NE(entry.id, id_of(90));
        EXPECT_NE(entry.id, id_of(91));
    }
    const auto requests = modrinth_.requests("/v2/project/AANobbMI/version");
    ASSERT_EQ(requests.size(), 1u);
    // Loader and game version are sent as JSON arrays in text form. Comparing the whole request
    // also catches a parameter too many.
    EXPECT_EQ(requests[0], (fakeworld::QueryPairs{{"loaders", "[\"fabric\"]"}, {"game_versions", "[\"1.21.1\"]"}}));

    const auto json = versions_to_json(*list);
    std::vector<std::string> keys;
    // As with the search page, the keys must come out in the order they were written, which is not
    // alphabetical.
    for (const auto& [key, value] : json[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "number", "name", "filename", "bytes", "required", "incompatible",
                                              "gameVersions", "published"}));
}

TEST_F(VersionLists, RealVersionListsKeepTheirNewestFirst) {
    // The recorded answers are optional test data, so the test is skipped without them and does
    // not fail.
    if (fakeworld::real_modrinth_fixtures().empty()) GTEST_SKIP() << "the real Modrinth answers are not present";
    auto real = fakeworld::read_modrinth_fixture("project_nucledoom_version.json");
    make_instance("doom", "1.21.4", "Fabric");
    // The hash of the list is the project id: the project must be known for the game version of
    // "doom" before its versions are listed.
    modrinth_.put_project(ModrinthWorld::project("GpxZbmCB", "mod", {"fabric"}, {"1.21.4"}));
    // Served oldest first, listed newest first.
    std::reverse(real.begin(), real.end());
    modrinth_.put_version_list("GpxZbmCB", real);
    const auto list = list_mod_versions(game_root_, "doom", "GpxZbmCB");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].id, "kaPx3ZLL");
    EXPECT_EQ((*list)[1].id, "bkO2SFBF");
    EXPECT_EQ((*list)[0].required, 3u);

    // 51 copies of a real version with their own ids: the 50 newest remain.
    auto chunky = fakeworld::read_modrinth_fixture("project_chunky_version.filtered-fabric-1.21.1.json").at(0);
    modrinth_.put_project(ModrinthWorld::project("fALzjamp", "mod", {"fabric"}, {"1.21.1"}));
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 51; ++i) {
        auto copy = chunky;
        copy["id"] = id_of(i);
        auto& file = copy["files"][0];
        // The address of a file contains its version id, so each copy needs a new one to agree
        // with its new id.
        file["url"] = modrinth_.file_url("fALzjamp", id_of(i), file["filename"]);
        // Seconds 10 to 60 rise with i, so copy 50 is the newest and copy 0 the oldest. Cutting 51
        // to 50 removes just copy 0, which leaves 1 at the end.
        copy["date_published"] = "2024-06-17T06:00:" + std::to_string(10 + i) + ".853652Z";
        many.push_back(copy);
    }
    modrinth_.put_version_list("fALzjamp", many);
    const auto cut = list_mod_versions(game_root_, "fab", "fALzjamp");
    ASSERT_TRUE(cut) << cut.error();
    ASSERT_EQ(cut->size(), 50u);
    EXPECT_EQ(cut->front().id, id_of(50));
    EXPECT_EQ(cut->back().id, id_of(1));
}

TEST_F(VersionLists, AnswerBoundsAndRefusals) {
    nlohmann::json five_thousand = nlohmann::json::array();
    // The limit applies to the raw answer before anything is filtered. 5000 entries are allowed,
    // and as plain numbers they are all left out, which gives an empty list and not an error;
    // entry 5001 fails the call.
    for (int i = 0; i < 5000; ++i) five_thousand.push_back(i);
    modrinth_.put_version_list("AANobbMI", five_thousand);
    const auto empty = list_mod_versions(game_root_, "fab", "AANobbMI");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
    five_thousand.push_back(1);
    modrinth_.put_version_list("AANobbMI", five_thousand);
    EXPECT_EQ(list_mod_versions(game_root_, "fab", "AANobbMI").error(), "Nieprawidłowa odpowiedź wersji.");
    modrinth_.put_version_list("AANobbMI", nlohmann::json::object());
    EXPECT_EQ(list_mod_versions(game_root_, "fab", "AANobbMI").error(), "Nieprawidłowa odpowiedź wersji.");

    // A missing loader and an unsupported game version share one text here, while search_mods has
    // a separate one for each.
    EXPECT_EQ(list_mod_versions(game_root_, "van", "AANobbMI").error(), "Wymagana obsługiwana wersja gry i modloader.");
    EXPECT_EQ(list_mod_versions(game_root_, "old", "AANobbMI").error(), "Wymagana obsługiwana wersja gry i modloader.");
    // The id is two characters short. The next call has a well-formed id of a project that exists
    // but is a resource pack.
    EXPECT_EQ(list_mod_versions(game_root_, "fab", "AANobb").error(), "Nieprawidłowy projekt Modrinth.");
    EXPECT_EQ(list_mod_versions(game_root_, "fab", "RRRRRRRR").error(),
              "Projekt nie jest zatwierdzonym modem klienta dla tej wersji i modloadera.");
    // The fault is on the project's own address, so a failure there must reach the caller with the
    // service's text and not as an unsuitable project.
    world_.set_fault(modrinth_.api_host(), "/v2/project/AANobbMI", fakeworld::Fault::answer_status(429));
    EXPECT_EQ(list_mod_versions(game_root_, "fab", "AANobbMI").error(),
              "Limit zapytań Modrinth. Spróbuj ponownie za chwilę.");
}

TEST_F(VersionLists, ResourceListsCheckTheProjectAndKind) {
    auto listed = modrinth_.version("RRRRRRRR", "PPPPPPP1", "Faithful.zip", {"minecraft"}, {"1.21.1"},
                                    "2024-05-01T00:00:00Z");
    // The jar is newer and comes first in the answer, so it would lead the list if the ZIP rule
    // were not applied.
    auto jar = modrinth_.version("RRRRRRRR", "PPPPPPP2", "Faithful.jar", {"minecraft"}, {"1.21.1"},
                                 "2024-06-01T00:00:00Z");
    // An optional dependency without a project id neither spoils the version nor counts as
    // required.
    listed["dependencies"] = nlohmann::json::parse(R"([{"dependency_type":"optional"}])");
    modrinth_.put_version_list("RRRRRRRR", nlohmann::json::array({jar, listed}));

    const auto list = list_resource_versions(game_root_, "van", "resourcepack", "RRRRRRRR");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].id, "PPPPPPP1");
    EXPECT_EQ((*list)[0].required, 0u);
    const auto requests = modrinth_.requests("/v2/project/RRRRRRRR/version");
    ASSERT_EQ(requests.size(), 1u);
    // Unlike the mod list, the request names no loader, so it works for the vanilla instance.
    EXPECT_EQ(requests[0], (fakeworld::QueryPairs{{"game_versions", "[\"1.21.1\"]"}}));

    // Kind and project must agree in both directions: a pack asked for as a shader, then a shader
    // asked for as a pack.
    EXPECT_EQ(list_resource_versions(game_root_, "van", "shader", "RRRRRRRR").error(),
              "Projekt zasobów nie jest zgodny z instancją.");
    EXPECT_EQ(list_resource_versions(game_root_, "van", "resourcepack", "SSSSSSSS").error(),
              "Projekt zasobów nie jest zgodny z instancją.");
    EXPECT_EQ(list_resource_versions(game_root_, "van", "resourcepacks", "RRRRRRRR").error(),
              "Nieprawidłowy rodzaj zasobów.");
    // The instance is read first, so a bad instance is reported before the kind.
    EXPECT_EQ(list_resource_versions(game_root_, "none", "resourcepacks", "RRRRRRRR").error(),
              "Najpierw przygotuj katalog instancji.");
    EXPECT_EQ(list_resource_versions(game_root_, "van", "resourcepack", "bad").error(),
              "Nieprawidłowy projekt zasobów.");
    // The id is valid here; it is the unsupported game version of "old" that gives the same text
    // as a bad id.
    EXPECT_EQ(list_resource_versions(game_root_, "old", "resourcepack", "RRRRRRRR").error(),
              "Nieprawidłowy projekt zasobów.");
}

}  // namespace
}  // namespace nolt::modrinth
