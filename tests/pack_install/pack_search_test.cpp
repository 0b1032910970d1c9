/*
 * Checks modpack search and version listing, from filter rules and single-record mapping up to
 * full calls answered by a fake Modrinth server. The plain tests feed JSON straight to the mapping
 * functions. Those on the PackSearch fixture route the transport to the fake world, register an
 * answer, make the call, then inspect both the result and the recorded requests. Answers must be
 * registered before the call that needs them, and the request log grows throughout a test.
 */
#include "pack_install/pack_search.hpp"

#include "fakeworld/fake_world.hpp"
#include "fakeworld/modpack_catalog.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "modrinth/api.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nolt::pack_install {
namespace {

using fakeworld::ModrinthWorld;
using Json = nlohmann::json;

// In Modrinth facets the entries of one inner list are alternatives, while the inner lists must
// all match. So this asks for modpacks whose client side is either required or optional.
constexpr const char* kNoFilterFacets = R"([["project_type:modpack"],["client_side:required","client_side:optional"]])";

class PackSearch : public ::testing::Test {
public:
    PackSearch() { world_.use_for_transport(); }

    std::size_t search_requests() const { return modrinth_.requests("/v2/search").size(); }

    // A version of pack PACKPRJ1 with one ".mrpack" file of `size` bytes.
    static Json version(const std::string& id, const std::string& published, Json size = 1000) {
        // Number and name are derived from the id, so an expected reply can be written out in
        // full: DATED001 gives "v-DATED001" and "Name DATED001".
        return {{"id", id},
                {"project_id", "PACKPRJ1"},
                {"status", "listed"},
                {"version_type", "release"},
                {"version_number", "v-" + id},
                {"name", "Name " + id},
                {"loaders", {"fabric"}},
                {"game_versions", {"1.21.1"}},
                {"date_published", published},
                {"files", {{{"filename", "pack.mrpack"}, {"size", size}}}}};
    }

    // Must stay above modrinth_, whose initializer takes this object; members are built in
    // declaration order.
    fakeworld::FakeWorld world_;
    ModrinthWorld modrinth_{world_};
};

TEST(PackFilter, GameAndLoaderRules) {
    struct Case {
        std::string game;
        std::string loader;
        bool valid;
    };
    // An empty string means no filter. A game version may have 40 characters but not 41, and a
    // slash, a space or a non-ASCII letter refuses it. Loader names must match exactly, so a
    // capital letter or a trailing space is enough to fail.
    const Case cases[] = {
        {"", "", true},
        {"1.21.1", "fabric", true},
        {"1.20-pre_1", "neoforge", true},
        {std::string(40, '1'), "quilt", true},
        {std::string(41, '1'), "", false},
        {"1.21/1", "", false},
        {"1.21 1", "", false},
        {"1.21.ł", "", false},
        {"", "Fabric", false},
        {"", "rift", false},
        {"", "forge ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_pack_filter(c.game, c.loader).has_value(), c.valid) << c.game << " / " << c.loader;
}

TEST(PackFilter, FacetsOnlyNameTheFiltersThatAreSet) {
    EXPECT_EQ(pack_search_facets("", ""), kNoFilterFacets);
    EXPECT_EQ(pack_search_facets("1.21.1", "fabric"),
              R"([["project_type:modpack"],["client_side:required","client_side:optional"],)"
              R"(["versions:1.21.1"],["categories:fabric"]])");
    EXPECT_EQ(pack_search_facets("", "quilt"),
              R"([["project_type:modpack"],["client_side:required","client_side:optional"],["categories:quilt"]])");
}

TEST(PackHits, AcceptedOnlyAsClientModpacksThatFitTheFilters) {
    // Loader names arrive mixed in with the categories; mapping must split them, leaving fabric in
    // loaders and the other two in categories.
    const Json good = fakeworld::modpack_hit("PACKPRJ1", {"fabric", "adventure", "technology"}, {"1.21", "1.21.1"});
    const auto accepted = map_pack_hit(good, "1.21.1", "fabric");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->categories, (std::vector<std::string>{"adventure", "technology"}));
    EXPECT_EQ(accepted->loaders, (std::vector<std::string>{"fabric"}));
    EXPECT_FALSE(accepted->local_state);

    // Passing null erases the key instead of storing null, so one helper covers both wrong and
    // absent fields.
    const auto changed = [&](const std::string& key, Json value) {
        Json hit = good;
        if (value.is_null()) hit.erase(key);
        else hit[key] = std::move(value);
        return hit;
    };
    EXPECT_FALSE(map_pack_hit(changed("project_type", "mod"), "", ""));
    EXPECT_FALSE(map_pack_hit(changed("project_id", "short"), "", ""));
    EXPECT_FALSE(map_pack_hit(changed("client_side", "unsupported"), "", ""));
    // An absent client_side is accepted; an explicit "unsupported" is what rules a pack out.
    EXPECT_TRUE(map_pack_hit(changed("client_side", nullptr), "", ""));
    EXPECT_FALSE(map_pack_hit(good, "1.20.1", ""));
    EXPECT_FALSE(map_pack_hit(good, "", "quilt"));
    // Without filters neither list is needed.
    EXPECT_TRUE(map_pack_hit(changed("versions", nullptr), "", ""));
    EXPECT_FALSE(map_pack_hit(changed("versions", nullptr), "1.21.1", ""));
    EXPECT_FALSE(map_pack_hit(Json::array(), "", ""));
}

TEST_F(PackSearch, SendsTheFacetsAndAnswersAPageOfModpacks) {
    Json hits = Json::array();
    for (int i = 0; i < 18; ++i) {
        const std::string id = "PACK" + std::to_string(1000 + i);
        hits.push_back(fakeworld::modpack_hit(id, {"fabric"}, {"1.21.1"}));
        // Turns hits 1, 5, 9, 13 and 17 into mods. The page keeps 18 - 5 = 13 hits, and PACK1002
        // moves up into second place behind PACK1000.
        if (i % 4 == 1) hits.back()["project_type"] = "mod";
    }
    modrinth_.put_search(pack_search_facets("1.21.1", "fabric"), {{"hits", hits}, {"total_hits", 400}});
    // Offset 288 is 16 * 18, a whole number of pages.
    const auto page = search_modpacks("tech", 288, "downloads", "1.21.1", "fabric");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->hits.size(), 13u);
    EXPECT_EQ(page->hits[0].project_id, "PACK1000");
    EXPECT_EQ(page->hits[1].project_id, "PACK1002");
    // The total is the server's own figure and isn't lowered for the hits dropped from this page.
    EXPECT_EQ(page->total, 400u);
    EXPECT_EQ(page->offset, 288u);
    EXPECT_EQ(page->limit, 18u);
    const auto requests = modrinth_.requests("/v2/search");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (fakeworld::QueryPairs{{"query", "tech"},
                                                  {"facets", pack_search_facets("1.21.1", "fabric")},
                                                  {"index", "downloads"},
                                                  {"limit", "18"},
                                                  {"offset", "288"}}));
    const Json reply = modrinth::search_page_to_json(*page);
    // An unset local_state is written as JSON null.
    EXPECT_EQ(reply["hits"][0]["localState"], nullptr);
}

TEST_F(PackSearch, RefusesBadArgumentsBeforeAnyRequest) {
    std::string polish100;
    // Each letter takes two bytes in UTF-8, so this is 100 characters in 200 bytes. It is accepted
    // below and refused with one more "a", which shows the limit counts characters, not bytes.
    for (int i = 0; i < 100; ++i) polish100 += "ż";
    struct Case {
        std::string query;
        std::uint64_t offset;
        std::string sort;
        std::string loader;
        std::string message;
    };
    // Offsets 17 and 300 aren't multiples of the page size 18. 306 is (17 * 18) but lies past the
    // highest allowed offset. The bytes C2 85 encode U+0085, a control character, refused just
    // like the tab.
    const Case cases[] = {
        {"", 0, "relevance", "Fabric", kBadPackFilterMessage},
        {"", 0, "relevance", "rift", kBadPackFilterMessage},
        {"", 300, "relevance", "", modrinth::kBadSearchMessage},
        {"", 306, "relevance", "", modrinth::kBadSearchMessage},
        {"", 17, "relevance", "", modrinth::kBadSearchMessage},
        {polish100 + "a", 0, "relevance", "", modrinth::kBadSearchMessage},
        {"a\tb", 0, "relevance", "", modrinth::kBadSearchMessage},
        {"a\xC2\x85", 0, "relevance", "", modrinth::kBadSearchMessage},
        {"", 0, "popular", "", modrinth::kBadSearchMessage},
    };
    for (const auto& c : cases) {
        const auto page = search_modpacks(c.query, c.offset, c.sort, "", c.loader);
        ASSERT_FALSE(page) << c.query;
        EXPECT_EQ(page.error(), c.message) << c.query << " " << c.offset;
    }
    EXPECT_EQ(search_requests(), 0u);

    modrinth_.put_search(kNoFilterFacets, {{"hits", Json::array()}, {"total_hits", 3}});
    // U+00A0 is a no-break space, not a control character, so it passes. The literal is split
    // because "b" would otherwise be read as another hex digit of the escape.
    for (const auto& query : {polish100, std::string("a\xC2\xA0" "b"), std::string()})
        EXPECT_TRUE(search_modpacks(query, 18, "newest", "", "")) << query;
}

TEST_F(PackSearch, HitListAndTotalRules) {
    Json nineteen = Json::array();
    // One more than the page limit of 18. The whole answer is refused rather than trimmed.
    for (int i = 0; i < 19; ++i) nineteen.push_back(fakeworld::modpack_hit("PACK" + std::to_string(1000 + i), {}, {}));
    modrinth_.put_search(kNoFilterFacets, {{"hits", nineteen}});
    EXPECT_EQ(search_modpacks("", 0, "relevance", "", "").error(), modrinth::kBadHitListMessage);
    modrinth_.put_search(kNoFilterFacets, {{"hits", Json::object()}});
    EXPECT_EQ(search_modpacks("", 0, "relevance", "", "").error(), modrinth::kBadHitListMessage);

    // A negative, fractional or textual total doesn't fail the page; it is read as 0.
    for (const Json& total : {Json(-1), Json(12.5), Json("12")}) {
        modrinth_.put_search(kNoFilterFacets, {{"hits", Json::array()}, {"total_hits", total}});
        const auto page = search_modpacks("", 0, "relevance", "", "");
        ASSERT_TRUE(page) << page.error();
        EXPECT_EQ(page->total, 0u) << total.dump();
    }
    // Status 429 gets its own message, so a caller can tell a rate limit from a malformed hit
    // list.
    world_.set_fault(modrinth_.api_host(), "/v2/search", fakeworld::Fault::answer_status(429));
    EXPECT_EQ(search_modpacks("", 0, "relevance", "", "").error(), modrinth::kRateLimitedMessage);
}

TEST(PackVersionFiles, TheFirstMrpackInAnyCaseCounts) {
    // The bare string is skipped, and "mrpack" without a dot isn't a match. "Pack.MRPACK" then
    // wins with size 3, because the order in the list decides, not the primary flag on the later
    // file.
    const Json files = Json::array({Json("x"), {{"filename", "readme.txt"}, {"size", 1}},
                                    {{"filename", "mrpack"}, {"size", 2}}, {{"filename", "Pack.MRPACK"}, {"size", 3}},
                                    {{"filename", "pack.mrpack"}, {"size", 4}, {"primary", true}}});
    const Json* found = find_mrpack_file(files);
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["size"], 3);
    // The result is null both when no name matches and when the value isn't an array.
    EXPECT_FALSE(find_mrpack_file(Json::array({{{"filename", "pack.zip"}}})));
    EXPECT_FALSE(find_mrpack_file(Json::object()));
}

TEST(PackVersionRules, OnlyListedReleasesOfTheProjectWithAMrpackSize) {
    // The helper is public and static in the fixture, so this plain test can build a version
    // without starting a fake world.
    const Json good = PackSearch::version("VERSION1", "2024-01-01");
    ASSERT_TRUE(map_pack_version(good, "PACKPRJ1", "1.21.1", "fabric"));
    const auto changed = [&](const std::string& key, Json value) {
        Json version = good;
        if (value.is_null()) version.erase(key);
        else version[key] = std::move(value);
        // Maps with empty filters, so a refusal can come only from the changed field and not from
        // a game or loader mismatch.
        return map_pack_version(version, "PACKPRJ1", "", "").has_value();
    };
    EXPECT_FALSE(changed("version_type", "beta"));
    EXPECT_FALSE(changed("version_type", "alpha"));
    EXPECT_FALSE(changed("status", "unlisted"));
    EXPECT_FALSE(changed("project_id", "OTHERPRJ"));
    // Seven characters, one fewer than the accepted VERSION1.
    EXPECT_FALSE(changed("id", "VERSION"));
    EXPECT_FALSE(changed("files", Json::array({{{"filename", "pack.mrpack"}}})));
    EXPECT_FALSE(changed("files", Json::array({{{"filename", "pack.mrpack"}, {"size", -1}}})));
    EXPECT_FALSE(changed("files", Json::array({{{"filename", "pack.zip"}, {"size", 1}}})));
    // Zero is a valid size; a missing or negative one above refuses the version.
    EXPECT_TRUE(changed("files", Json::array({{{"filename", "pack.mrpack"}, {"size", 0}}})));
    EXPECT_FALSE(map_pack_version(good, "PACKPRJ1", "1.20.1", ""));
    EXPECT_FALSE(map_pack_version(good, "PACKPRJ1", "", "quilt"));

    Json cut = good;
    // Overlong text is cut, here from 130 to 120 characters, and a date that isn't a string
    // becomes empty. Neither refuses the version.
    cut["version_number"] = std::string(130, 'n');
    cut["date_published"] = 7;
    const auto mapped = map_pack_version(cut, "PACKPRJ1", "", "");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->number.size(), 120u);
    EXPECT_EQ(mapped->published, "");
    EXPECT_EQ(mapped->bytes, 1000u);
}

TEST_F(PackSearch, VersionListIsNewestFirstCutAtFifty) {
    // The project has to be registered as well, since listing checks it before accepting its
    // versions.
    modrinth_.put_project(fakeworld::modpack_project("PACKPRJ1"));
    Json list = Json::array();
    for (int i = 0; i < 60; ++i) {
        char day[16];
        // Gives days 01 to 30, two versions on each. VERS1058 and VERS1059 share day 30, so the
        // sort must be stable to keep them in that order.
        std::snprintf(day, sizeof day, "2024-03-%02d", i / 2 + 1);  // pairs share a date
        list.push_back(version("VERS" + std::to_string(1000 + i), day));
    }
    list.push_back(version("NODATE01", ""));
    list.back().erase("date_published");
    // Its 2030 date would put it first if betas weren't dropped.
    list.push_back(version("BETABETA", "2030-01-01"));
    list.back()["version_type"] = "beta";
    modrinth_.put_version_list("PACKPRJ1", list);

    const auto versions = list_pack_versions("PACKPRJ1", "", "");
    ASSERT_TRUE(versions) << versions.error();
    ASSERT_EQ(versions->size(), 50u);
    EXPECT_EQ((*versions)[0].id, "VERS1058");  // the newest pair, in the repository's order
    EXPECT_EQ((*versions)[1].id, "VERS1059");
    // Index 49 is the second entry of the 25th pair from the top. Pairs run down from day 30, so
    // that is day 06, holding VERS1010 and VERS1011.
    EXPECT_EQ((*versions)[49].id, "VERS1011");
    // Without filters the version request sends no query pairs.
    ASSERT_EQ(modrinth_.requests("/v2/project/PACKPRJ1/version").size(), 1u);
    EXPECT_TRUE(modrinth_.requests("/v2/project/PACKPRJ1/version")[0].empty());

    // The undated version is listed first on purpose: an empty date must sort as the oldest,
    // behind DATED001.
    modrinth_.put_version_list("PACKPRJ1", Json::array({version("NODATE01", ""), version("DATED001", "2024-01-01")}));
    const auto two = list_pack_versions("PACKPRJ1", "1.21.1", "fabric");
    ASSERT_TRUE(two) << two.error();
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].id, "DATED001");
    // Index 1 is the second request of this test, as the log still holds the unfiltered one. Each
    // filter travels as a JSON array in text form.
    EXPECT_EQ(modrinth_.requests("/v2/project/PACKPRJ1/version")[1],
              (fakeworld::QueryPairs{{"game_versions", R"(["1.21.1"])"}, {"loaders", R"(["fabric"])"}}));
    // Keys are expected in this written order, not alphabetically, so the reply must be built with
    // an insertion-ordered JSON type.
    EXPECT_EQ(pack_versions_to_json(*two)[0].dump(),
              R"({"id":"DATED001","number":"v-DATED001","name":"Name DATED001","bytes":1000,)"
              R"("gameVersions":["1.21.1"],"loaders":["fabric"],"published":"2024-01-01"})");
}

TEST_F(PackSearch, VersionListRefusals) {
    EXPECT_EQ(list_pack_versions("PACKPRJ1", "", "Fabric").error(), kBadPackFilterMessage);
    EXPECT_EQ(list_pack_versions("PACK", "", "").error(), kBadPackIdMessage);
    // The bad loader was refused before the project was even fetched.
    EXPECT_EQ(modrinth_.requests("/v2/project/PACKPRJ1").size(), 0u);

    const auto refused = [&](const std::string& key, Json value) {
        Json project = fakeworld::modpack_project("PACKPRJ1");
        project[key] = std::move(value);
        modrinth_.put_project(project);
        const auto versions = list_pack_versions("PACKPRJ1", "", "");
        // Both outcomes become text, so an accepted project can be checked with the same
        // comparison as a refusal.
        return versions ? std::string("accepted") : versions.error();
    };
    modrinth_.put_version_list("PACKPRJ1", Json::array());
    EXPECT_EQ(refused("project_type", "mod"), kNotClientPackMessage);
    EXPECT_EQ(refused("status", "draft"), kNotClientPackMessage);
    EXPECT_EQ(refused("client_side", "unsupported"), kNotClientPackMessage);
    EXPECT_EQ(refused("id", "OTHERPRJ"), kNotClientPackMessage);
    // The registered version list is empty, and that counts as success, not as an error. This also
    // leaves an acceptable project in place, so the failures below come from the version list.
    EXPECT_EQ(refused("client_side", "optional"), "accepted");

    Json many = Json::array();
    // A list of 5001 entries is refused as a whole, with the same message as an object in place of
    // the array.
    for (int i = 0; i < 5001; ++i) many.push_back(0);
    modrinth_.put_version_list("PACKPRJ1", many);
    EXPECT_EQ(list_pack_versions("PACKPRJ1", "", "").error(), kBadPackVersionListMessage);
    modrinth_.put_version_list("PACKPRJ1", Json::object());
    EXPECT_EQ(list_pack_versions("PACKPRJ1", "", "").error(), kBadPackVersionListMessage);
    modrinth_.put_answer_text("/v2/project/PACKPRJ1/version", "not json");
    // Text that doesn't parse must fail with a different error from the one for valid JSON of the
    // wrong shape.
    EXPECT_NE(list_pack_versions("PACKPRJ1", "", "").error(), kBadPackVersionListMessage);
}

}  // namespace
}  // namespace nolt::pack_install
