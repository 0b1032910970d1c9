/*
 * Checks the Modrinth search from its argument rules to the finished page: the request validators,
 * the facet string, the acceptance of single hits, and then search_mods and search_resources run
 * against a fake Modrinth service. The plain tests call one function on literal or built JSON; the
 * Search fixture adds instances on disk and a served answer. A fixture test registers an answer
 * under the facet string the search is expected to send, runs the search, and then looks at the
 * page, the error text or the recorded requests. The Polish error texts are compared whole, so
 * rewording one breaks tests here.
 */
#include "modrinth/search.hpp"

#include "modrinth/modrinth_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace nolt::modrinth {
namespace {

using fakeworld::ModrinthWorld;
using testing::ModrinthFixture;
using testing::some_sha512;

TEST(SearchArguments, QueryOffsetAndSortRules) {
    // The query limit counts characters, not bytes: "ża" is 2 characters but 3 bytes in UTF-8, so
    // 50 copies give 100 characters in 150 bytes and must pass, while one more letter must fail.
    const std::string polish100 = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "ża";
        return s;
    }();
    struct Case {
        std::string query;
        std::uint64_t offset;
        std::string sort;
        bool valid;
    };
    // Offsets must be multiples of the page size 18 and stay under an upper bound: 288 is 16 * 18
    // and passes, 17 and 300 are no multiples, and 306 is 17 * 18 but already too far. Control
    // characters are refused, including DEL and the two-byte U+0085, while a space is fine. Sort
    // names are case-sensitive, and an empty sort does not fall back to a default.
    const Case cases[] = {
        {"", 0, "relevance", true},
        {"sodium", 18, "downloads", true},
        {polish100, 0, "follows", true},
        {polish100 + "a", 0, "relevance", false},
        {std::string(100, 'a'), 0, "newest", true},
        {"a\tb", 0, "relevance", false},
        {"a\nb", 0, "relevance", false},
        {"a\x7F", 0, "relevance", false},
        {"a\xC2\x85", 0, "relevance", false},
        {"a b", 288, "updated", true},
        {"", 300, "relevance", false},
        {"", 17, "relevance", false},
        {"", 306, "relevance", false},
        {"", 0, "Relevance", false},
        {"", 0, "", false},
        {"", 0, "popularity", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_search_request(c.query, c.offset, c.sort), c.valid) << c.query << " " << c.offset << " " << c.sort;
}

TEST(SearchArguments, CategoriesAreTheSixteenContentNames) {
    // The empty category is valid and stands for no filter. Matching is exact, so a capital letter
    // or a trailing space fails, and a loader name such as fabric is not a category although hits
    // carry both in one list.
    for (const char* category : {"", "adventure", "game-mechanics", "transportation", "utility", "library"})
        EXPECT_TRUE(is_valid_category(category)) << category;
    for (const char* category : {"Adventure", "fabric", "adventure ", "kitchen-sink", "cursed"})
        EXPECT_FALSE(is_valid_category(category)) << category;
    // Kinds are the singular project type names. "mod" is refused because mods go through
    // search_mods and its own facets.
    EXPECT_TRUE(is_resource_kind("resourcepack"));
    EXPECT_TRUE(is_resource_kind("shader"));
    EXPECT_FALSE(is_resource_kind("resourcepacks"));
    EXPECT_FALSE(is_resource_kind("mod"));
}

TEST(SearchFacets, AreWrittenByteForByte) {
    // Modrinth joins the outer groups with AND and the entries inside one group with OR, so the
    // client_side group lets either value through. An empty category adds no group; a given one
    // becomes the fifth, at the end.
    EXPECT_EQ(mod_search_facets("fabric", "1.21.1", ""),
              R"([["project_type:mod"],["categories:fabric"],["versions:1.21.1"],)"
              R"(["client_side:required","client_side:optional"]])");
    EXPECT_EQ(mod_search_facets("neoforge", "1.20.1", "storage"),
              R"([["project_type:mod"],["categories:neoforge"],["versions:1.20.1"],)"
              R"(["client_side:required","client_side:optional"],["categories:storage"]])");
    // Resource facets name neither a loader nor a client side, which is what lets an instance
    // without a loader use them.
    EXPECT_EQ(resource_search_facets("shader", "1.21"), R"([["project_type:shader"],["versions:1.21"]])");
}

TEST(SearchHits, ModHitsFollowTheRules) {
    // This hit passes as it stands, so each refusal below is caused by the single field its row
    // changes. It lists both 1.21 and 1.21.1 so that the "no version" row can keep the shorter one
    // and show that a version must match exactly, not by prefix.
    const auto base = ModrinthWorld::hit("AANobbMI", "mod", {"fabric", "optimization"}, {"1.21", "1.21.1"});
    EXPECT_TRUE(accept_mod_hit(base, "fabric", "1.21.1"));
    const std::pair<const char*, std::function<void(nlohmann::json&)>> refused[] = {
        {"not an object", [](auto& h) { h = nlohmann::json::array(); }},
        {"bad id", [](auto& h) { h["project_id"] = "sodium"; }},
        {"wrong type", [](auto& h) { h["project_type"] = "resourcepack"; }},
        {"server only", [](auto& h) { h["client_side"] = "unsupported"; }},
        {"no loader", [](auto& h) { h["categories"] = {"optimization"}; }},
        {"no version", [](auto& h) { h["versions"] = {"1.21"}; }},
        {"versions empty", [](auto& h) { h["versions"] = nlohmann::json::array(); }},
        {"versions text", [](auto& h) { h["versions"] = "1.21.1"; }},
    };
    for (const auto& [what, change] : refused) {
        // A fresh copy for each row keeps one change from leaking into the next.
        auto hit = base;
        change(hit);
        EXPECT_FALSE(accept_mod_hit(hit, "fabric", "1.21.1")) << what;
    }
    // A missing client_side is accepted; it is the explicit "unsupported" that gets a hit refused.
    auto no_side = base;
    no_side.erase("client_side");
    EXPECT_TRUE(accept_mod_hit(no_side, "fabric", "1.21.1"));
}

TEST(SearchHits, FieldsAreCutAndCategoriesSplitFromLoaders) {
    auto hit = ModrinthWorld::hit("AANobbMI", "mod", {"fabric", "storage", "cursed", "quilt", "magic"}, {"1.21.1"});
    // Each text is longer than its limit, so the sizes below show the cut: 130 to 120, 101 to 100,
    // 400 to 350 and 50 to 40. An overlong field shortens the value and does not refuse the hit.
    hit["title"] = std::string(130, 't');
    hit["author"] = std::string(101, 'a');
    hit["description"] = std::string(400, 'd');
    hit["date_modified"] = std::string(50, '2');
    // A missing count and a negative one both become 0. The negative case matters because the
    // result is unsigned, where -3 would otherwise turn into a huge number.
    hit.erase("downloads");
    hit["follows"] = -3;
    // An icon address ending in .svg is dropped and the hit stays; the page test further down
    // shows a .png address on the same host being kept.
    hit["icon_url"] = "https://cdn.modrinth.com/data/AANobbMI/icon.svg";
    const auto accepted = accept_mod_hit(hit, "fabric", "1.21.1");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->title.size(), 120u);
    EXPECT_EQ(accepted->author.size(), 100u);
    EXPECT_EQ(accepted->description.size(), 350u);
    EXPECT_EQ(accepted->updated.size(), 40u);
    EXPECT_EQ(accepted->downloads, 0u);
    EXPECT_EQ(accepted->follows, 0u);
    EXPECT_EQ(accepted->icon_url, std::nullopt);
    // The one list from Modrinth is split in two with its order kept. "cursed" belongs to neither
    // side and disappears.
    EXPECT_EQ(accepted->categories, (std::vector<std::string>{"storage", "magic"}));
    EXPECT_EQ(accepted->loaders, (std::vector<std::string>{"fabric", "quilt"}));
    EXPECT_EQ(accepted->game_versions, (std::vector<std::string>{"1.21.1"}));

    // Only the first 40 usable category words count.
    auto many = ModrinthWorld::hit("AANobbMI", "mod", {"fabric"}, {"1.21.1"});
    // fabric and 39 times "word" fill the 40 places, so "magic" is the 41st and is not read. Words
    // that are no known category still use up a place.
    for (int i = 0; i < 39; ++i) many["categories"].push_back("word");
    many["categories"].push_back("magic");
    EXPECT_TRUE(accept_mod_hit(many, "fabric", "1.21.1")->categories.empty());

    // Resource hits carry neither categories nor loaders.
    const auto pack = ModrinthWorld::hit("BBBBBBBB", "resourcepack", {"16x", "decoration"}, {"1.21.1"});
    ASSERT_TRUE(accept_resource_hit(pack, "resourcepack", "1.21.1"));
    EXPECT_TRUE(accept_resource_hit(pack, "resourcepack", "1.21.1")->categories.empty());
    EXPECT_FALSE(accept_resource_hit(pack, "shader", "1.21.1"));
}

// Fixture for the searches that touch disk and the fake service. GoogleTest builds a new one for
// each test, so answers, faults and receipts do not carry over.
class Search : public ModrinthFixture {
protected:
    // One instance for each outcome: "fab" can search mods, "van" has no loader, and "old" has a
    // loader but an unsupported game version.
    Search() {
        make_instance("fab", "1.21.1", "Fabric");
        make_instance("van", "1.21.1", "Vanilla");
        make_instance("old", "1.19.4", "Fabric");
    }

    // The answer is tied to the facets of "fab" and the given category, so a test must pass the
    // same category here and to search_mods. The total of 1234 is unrelated to the number of hits,
    // which lets tests see that it comes from the service.
    void serve_mod_hits(const nlohmann::json& hits, const std::string& category = "") {
        modrinth_.put_search(mod_search_facets("fabric", "1.21.1", category), {{"hits", hits}, {"total_hits", 1234}});
    }
};

TEST_F(Search, SendsItsQueryInOrderAndAnswersAPage) {
    serve_mod_hits(nlohmann::json::array({ModrinthWorld::hit("AANobbMI", "mod", {"fabric"}, {"1.21.1"})}), "storage");
    // The query holds a non-ASCII letter, a space and an ampersand, which must survive URL
    // encoding: a bare & would split the query into two parameters. Offset 36 is the third page, 2
    // * 18.
    const auto page = search_mods(game_root_, "fab", "ż b&c", 36, "downloads", "storage");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->total, 1234u);
    EXPECT_EQ(page->offset, 36u);
    EXPECT_EQ(page->limit, 18u);
    ASSERT_EQ(page->hits.size(), 1u);
    const auto requests = modrinth_.requests("/v2/search");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (fakeworld::QueryPairs{{"query", "ż b&c"},
                                                  {"facets", mod_search_facets("fabric", "1.21.1", "storage")},
                                                  {"index", "downloads"},
                                                  {"limit", "18"},
                                                  {"offset", "36"}}));

    const auto json = search_page_to_json(*page);
    std::vector<std::string> keys;
    // The keys are collected in iteration order and the expected order is not alphabetical, so the
    // JSON has to be of the kind that keeps insertion order. localState stays in the object as
    // null when there is no state.
    for (const auto& [key, value] : json["hits"][0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"projectId", "title", "author", "description", "downloads", "follows",
                                              "iconUrl", "categories", "loaders", "gameVersions", "updated",
                                              "localState"}));
    EXPECT_EQ(json["hits"][0]["localState"], nullptr);
    EXPECT_EQ(json["hits"][0]["iconUrl"], "https://cdn.modrinth.com/data/AANobbMI/icon.png");
    EXPECT_EQ(json["total"], 1234);
}

TEST_F(Search, RefusalsComeInTheirOrderBeforeAnyRequest) {
    struct Case {
        std::string instance, query;
        std::uint64_t offset;
        std::string sort, category, message;
    };
    // Rows with several faults fix the order of the checks: "old" with offset 17 and category
    // "Bad" reports the game version, and the same arguments on "fab" report the search parameters
    // before the category.
    const Case cases[] = {
        {"none", "", 0, "relevance", "", "Najpierw przygotuj katalog instancji."},
        {"van", "", 0, "relevance", "", "Wybierz instancję z modloaderem."},
        {"old", "", 0, "relevance", "", "Katalog modów obsługuje wersje 1.20.x i 1.21.x."},
        {"old", "", 17, "relevance", "Bad", "Katalog modów obsługuje wersje 1.20.x i 1.21.x."},
        {"fab", "", 17, "relevance", "Bad", "Nieprawidłowe parametry wyszukiwania."},
        {"fab", "", 0, "relevance", "Adventure", "Nieprawidłowy filtr katalogu."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search_mods(game_root_, c.instance, c.query, c.offset, c.sort, c.category).error(), c.message);
    // Here the kind is checked before the instance, since "none" does not exist either. An
    // unsupported game version has no text of its own in this search and is reported as bad
    // parameters.
    EXPECT_EQ(search_resources(game_root_, "none", "resourcepacks", "", 0, "relevance").error(),
              "Nieprawidłowy rodzaj zasobów.");
    EXPECT_EQ(search_resources(game_root_, "none", "shader", "", 0, "relevance").error(),
              "Najpierw przygotuj katalog instancji.");
    EXPECT_EQ(search_resources(game_root_, "old", "shader", "", 0, "relevance").error(),
              "Nieprawidłowe parametry wyszukiwania.");
    EXPECT_EQ(search_resources(game_root_, "fab", "shader", "\t", 0, "relevance").error(),
              "Nieprawidłowe parametry wyszukiwania.");
    // Every call above must fail locally, without a request being sent.
    EXPECT_TRUE(modrinth_.requests("/v2/search").empty());
}

TEST_F(Search, AVanillaInstanceSearchesResourcePacks) {
    // The shader hit has the right game version but the wrong kind, so it is filtered out even
    // though the service returned it for these facets.
    modrinth_.put_search(resource_search_facets("resourcepack", "1.21.1"),
                         {{"hits", nlohmann::json::array({ModrinthWorld::hit("BBBBBBBB", "resourcepack", {"16x"}, {"1.21.1"}),
                                    ModrinthWorld::hit("CCCCCCCC", "shader", {}, {"1.21.1"})})},
                          {"total_hits", 2}});
    const auto page = search_resources(game_root_, "van", "resourcepack", "", 0, "relevance");
    ASSERT_TRUE(page) << page.error();
    ASSERT_EQ(page->hits.size(), 1u);
    EXPECT_EQ(page->hits[0].project_id, "BBBBBBBB");
    EXPECT_EQ(page->hits[0].local_state, std::nullopt);
}

TEST_F(Search, HitListsOverEighteenFailAndBrokenHitsAreLeftOut) {
    nlohmann::json hits = nlohmann::json::array();
    // 10 + i keeps the number at two digits, so each id has the 8 characters a project id needs.
    // 19 hits are one more than the page limit, and that fails the whole page instead of being
    // cut.
    for (int i = 0; i < 19; ++i) hits.push_back(ModrinthWorld::hit("AAAAAA" + std::to_string(10 + i), "mod", {"fabric"}, {"1.21.1"}));
    serve_mod_hits(hits);
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Nieprawidłowa lista Modrinth.");

    // Dropping one hit leaves 18, which is allowed. Five of them are then broken in different
    // ways, so 13 remain, while the total stays as the service gave it.
    hits.erase(hits.begin());
    hits[0]["project_type"] = "modpack";
    hits[3]["client_side"] = "unsupported";
    hits[5]["versions"] = {"1.20.1"};
    hits[7]["project_id"] = "bad";
    hits[9] = "not a hit";
    serve_mod_hits(hits);
    const auto page = search_mods(game_root_, "fab", "", 0, "relevance", "");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->hits.size(), 13u);
    EXPECT_EQ(page->total, 1234u);

    // A fault in the envelope, unlike one in a single hit, fails the search: hits missing, hits
    // not a list, or an answer that is no object.
    for (const auto& answer : {nlohmann::json::object(), nlohmann::json{{"hits", "none"}}, nlohmann::json::array()}) {
        modrinth_.put_search(mod_search_facets("fabric", "1.21.1", ""), answer);
        EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Nieprawidłowa lista Modrinth.");
    }
}

TEST_F(Search, ServiceFailuresHaveTheirTexts) {
    // A valid empty answer is in place first, so the errors below can come only from the faults.
    serve_mod_hits(nlohmann::json::array());
    world_.set_fault(modrinth_.api_host(), "/v2/search", fakeworld::Fault::answer_status(429));
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(),
              "Limit zapytań Modrinth. Spróbuj ponownie za chwilę.");
    world_.set_fault(modrinth_.api_host(), "/v2/search", fakeworld::Fault::answer_status(500));
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Modrinth zwrócił HTTP 500.");
    // Both bodies are one byte over 8 MiB, but the texts differ: a declared length can be refused
    // up front, while a chunked body has no length and is only found too long while it is being
    // read.
    world_.set_fault(modrinth_.api_host(), "/v2/search",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_with_length, 8 * 1024 * 1024 + 1));
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Plik lub odpowiedź jest zbyt duża.");
    world_.set_fault(modrinth_.api_host(), "/v2/search",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_chunked, 8 * 1024 * 1024 + 1));
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Przekroczono limit rozmiaru.");
    world_.clear_faults();
    // Facets other than the instance's are refused by the service.
    modrinth_.put_search(mod_search_facets("quilt", "1.21.1", ""), nlohmann::json::object());
    EXPECT_EQ(search_mods(game_root_, "fab", "", 0, "relevance", "").error(), "Modrinth zwrócił HTTP 400.");
}

TEST_F(Search, LocalStateComesFromTheReceiptAndTheModsFolder) {
    const auto receipt = [](const std::string& project, const std::string& file) {
        return nlohmann::ordered_json{{"project", project}, {"version_id", "VVVVVVVV"}, {"filename", file},
                                      {"sha512", some_sha512()}}
            .dump(2);
    };
    // enabled: the receipt's file is in mods.
    write_receipt("fab", "AAAAAAA1", receipt("AAAAAAA1", "one.jar"));
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the search looks for it.
    std::ofstream(mods_folder("fab") / "one.jar") << "x";
    // disabled: only the switched-off name is there.
    write_receipt("fab", "AAAAAAA2", receipt("AAAAAAA2", "two.jar"));
    std::ofstream(mods_folder("fab") / "two.jar.disabled") << "x";
    // a mod copied by hand without a receipt.
    std::ofstream(mods_folder("fab") / "three.jar") << "x";
    // a receipt whose file is gone.
    write_receipt("fab", "AAAAAAA4", receipt("AAAAAAA4", "four.jar"));
    // a broken receipt, one of another project, and one that is a folder.
    write_receipt("fab", "AAAAAAA5", "{not json");
    // five.jar exists so that a missing file cannot explain the empty state of the next two:
    // AAAAAAA5 fails on its unreadable receipt, and AAAAAAA6 on a receipt that names another
    // project.
    std::ofstream(mods_folder("fab") / "five.jar") << "x";
    write_receipt("fab", "AAAAAAA6", receipt("BBBBBBBB", "five.jar"));
    std::filesystem::create_directories(game_root_ / "instances/fab/modrinth/AAAAAAA7.json");
    // the receipt's file is a folder.
    write_receipt("fab", "AAAAAAA8", receipt("AAAAAAA8", "eight.jar"));
    // A path that merely exists is not enough; it must be a file for the mod to count as enabled.
    std::filesystem::create_directories(mods_folder("fab") / "eight.jar");

    nlohmann::json hits = nlohmann::json::array();
    for (int i = 1; i <= 8; ++i) hits.push_back(ModrinthWorld::hit("AAAAAAA" + std::to_string(i), "mod", {"fabric"}, {"1.21.1"}));
    serve_mod_hits(hits);
    const auto page = search_mods(game_root_, "fab", "", 0, "relevance", "");
    ASSERT_TRUE(page) << page.error();
    ASSERT_EQ(page->hits.size(), 8u);
    // Entry i belongs to project AAAAAAA(i + 1), because hits keep the order they were served in.
    // A bad receipt gives no state and never fails the search.
    const std::optional<std::string> expected[] = {"enabled",    "disabled",   std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(page->hits[i].local_state, expected[i]) << i;
    EXPECT_EQ(mod_local_state(game_root_, "fab", "AAAAAAA1"), "enabled");
    // An unknown instance also gives no state instead of an error.
    EXPECT_EQ(mod_local_state(game_root_, "nope", "AAAAAAA1"), std::nullopt);
}

}  // namespace
}  // namespace nolt::modrinth
