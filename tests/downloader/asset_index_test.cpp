/*
 * Checks that reading an asset index straight from its bytes gives the same entries and the same
 * error texts as parsing the whole document first. One helper puts a text through both readers,
 * which makes the document reader the measure for repeated names, odd types, broken syntax and
 * deep nesting. The last test carries the comparison on to the finished download plan.
 */
#include "downloader/asset_index.hpp"

#include "core/json.hpp"
#include "downloader/plan.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::downloader {
namespace {

using Json = nlohmann::json;

// Forty characters, the length of a SHA-1 in hex, with a different letter in each so that swapped
// entries show.
const std::string kHashA(40, 'a');
const std::string kHashB(40, 'b');

// The index read from its bytes is the one taken from the whole document.
void expect_same_as_document(const std::string& text) {
    const auto direct = read_asset_index(text);
    const auto document = json::parse(text);
    // Both must succeed or both fail before either value is read; the ASSERT leaves the helper on
    // a mismatch.
    ASSERT_EQ(direct.has_value(), document.has_value()) << text;
    if (!document) {
        EXPECT_EQ(direct.error(), document.error()) << text;
        return;
    }
    EXPECT_EQ(*direct, asset_index_of(*document)) << text;
}

TEST(AssetIndex, KeepsWhatThePlanChecksInNameOrder) {
    // "b/x.ogg" stands before "a.json" in the text, so a result in name order cannot come from the
    // order of reading. Its second entry replaces the first one whole: the hash becomes 5 and the
    // size 3 is gone.
    const std::string text = R"({"objects":{"b/x.ogg":{"hash":")" + kHashA + R"(","size":3},)" +
                             R"("a.json":{"size":1,"hash":")" + kHashB + R"(","size":2,"extra":{"hash":1}},)" +
                             R"("b/x.ogg":{"hash":5},"c":[1],"d":{"hash":{"x":1},"size":[2]},"e":"text"},)" +
                             R"("other":{"objects":1}})";
    auto index = read_asset_index(text);
    ASSERT_TRUE(index) << index.error();
    ASSERT_TRUE(index->objects);
    const std::vector<AssetObject> expected = {
        {"a.json", Json(kHashB), Json(2)},          // a repeated member keeps its last value
        {"b/x.ogg", Json(5), std::nullopt},         // a repeated name keeps its last entry
        {"c", std::nullopt, std::nullopt},          // no object: nothing to read
        {"d", Json::object(), Json::array()},       // containers by their kind only
        {"e", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(*index->objects, expected);
    expect_same_as_document(text);
}

TEST(AssetIndex, AgreesWithTheDocumentReader) {
    const std::string deep = std::string(127, '[') + std::string(127, ']');
    // The object around the 128 arrays makes 129 levels, which is too deep.
    const std::string too_deep = R"({"objects":)" + std::string(128, '[') + std::string(128, ']') + "}";
    // Empty and cut-off texts, wrong top-level types, repeated "objects" members, text after the
    // end, the largest 64-bit number and a byte that is not UTF-8.
    for (const std::string& text : std::vector<std::string>{
             "", "{", "[]", "5", "null", R"({"objects":[]})", R"({"objects":{}})", R"({"other":{}})",
             R"({"objects":{"x":{"hash":"h","size":1}},"objects":3})",
             R"({"objects":3,"objects":{"x":{"size":-1,"hash":null}}})",
             R"({"objects":{"x":{"size":1.5,"hash":true}}} trailing)", R"({"objects":{"x":}})",
             R"({"objects":{"x":{"size":18446744073709551615}}})", deep, too_deep, "\xff"}) {
        expect_same_as_document(text);
    }
    const auto refused = read_asset_index(too_deep);
    ASSERT_FALSE(refused);
    // The column is left open, as only the depth limit and the line matter here.
    EXPECT_TRUE(refused.error().starts_with("recursion limit exceeded at line 1 column ")) << refused.error();
}

TEST(AssetIndex, RealIndexGivesTheSamePlan) {
    const auto folder = fakeworld::real_mojang_fixtures();
    // The real files are optional, so a machine without them skips the test instead of failing it.
    if (folder.empty()) GTEST_SKIP() << "real Mojang fixtures are absent";
    const std::string bytes = nolt::testing::read_file(folder / "indexes/5.json");
    const Json doc = Json::parse(nolt::testing::read_file(folder / "version_1.20.1.json"));
    auto index = read_asset_index(bytes);
    ASSERT_TRUE(index) << index.error();
    EXPECT_EQ(*index, asset_index_of(*json::parse(bytes)));
    auto direct = build_vanilla_plan("1.20.1", doc, *index, platform::kLinuxX64);
    auto from_document = build_vanilla_plan("1.20.1", doc, *json::parse(bytes), platform::kLinuxX64);
    ASSERT_TRUE(direct && from_document);
    EXPECT_EQ(direct->size(), from_document->size());
    // The loop stops at the shorter plan, because the size check above does not end the test when
    // it fails.
    for (std::size_t i = 0; i < direct->size() && i < from_document->size(); ++i) {
        EXPECT_EQ((*direct)[i].path, (*from_document)[i].path);
        EXPECT_EQ((*direct)[i].url, (*from_document)[i].url);
    }
}

}  // namespace
}  // namespace nolt::downloader
