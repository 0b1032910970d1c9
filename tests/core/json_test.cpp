/*
 * Parses short texts and checks the values, the typed number readers, member lookup and the
 * wording and position of errors.
 */
#include "core/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nolt::json::parse;
using nolt::json::ReadOptions;

TEST(JsonRead, TellsIntegersFromFloats) {
    // as_unsigned goes by how the number was written: 1.0 and 1e2 are whole but read as floats, so
    // both are refused. The last value is 2^64 - 1, which fits 64 unsigned bits but not 64 signed
    // ones.
    auto doc = parse(R"({"a": 1, "b": 1.0, "c": -1, "d": 1e2, "e": 18446744073709551615})");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(nolt::json::as_unsigned((*doc)["a"]), 1u);
    EXPECT_FALSE(nolt::json::as_unsigned((*doc)["b"]));
    EXPECT_FALSE(nolt::json::as_unsigned((*doc)["c"]));
    EXPECT_EQ(nolt::json::as_signed((*doc)["c"]), -1);
    EXPECT_FALSE(nolt::json::as_unsigned((*doc)["d"]));
    EXPECT_EQ(nolt::json::as_unsigned((*doc)["e"]), 18446744073709551615u);
    EXPECT_FALSE(nolt::json::as_signed((*doc)["e"]));
}

TEST(JsonRead, IteratesMembersInByteOrder) {
    auto doc = parse(R"({"b": 0, "\u00e9": 0, "a": 0, "B": 0, "aa": 0})");
    ASSERT_TRUE(doc);
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc->items()) keys.push_back(key);
    // Keys sort by their UTF-8 bytes: B (42 hex) comes before a (61), and the accented e is last
    // because its first byte is C3.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "aa", "b", "\xc3\xa9"}));
}

TEST(JsonRead, DuplicateKeysRefusedOnlyWhenAsked) {
    const std::string text = "{\n  \"id\": 1,\n  \"id\": 2\n}";
    auto lenient = parse(text);
    ASSERT_TRUE(lenient);
    // Without the option the later of two equal keys wins.
    EXPECT_EQ((*lenient)["id"], 2);

    auto strict = parse(text, ReadOptions{.refuse_duplicate_keys = true});
    ASSERT_FALSE(strict);
    // Column 6 is the closing quote of the second "id": two spaces, then the opening quote in
    // column 3.
    EXPECT_EQ(strict.error(), "duplicate key \"id\" at line 3 column 6");

    // The same key in two different objects is no duplicate.
    EXPECT_TRUE(parse(R"({"a": {"id": 1}, "b": {"id": 1}})", ReadOptions{.refuse_duplicate_keys = true}));
}

TEST(JsonRead, FaultsNameLineAndColumn) {
    struct Case {
        std::string text;
        std::string suffix;
    };
    // The position is that of the character at which parsing failed: in {"a": tru} it is the brace
    // in column 10, where an e was needed.
    const std::vector<Case> cases = {
        {"", " at line 1 column 1"},
        {"{\"a\": tru}", " at line 1 column 10"},
        {"[1,\n 2,\n x]", " at line 3 column 2"},
        {"{} {}", " at line 1 column 4"},
        {"\"\xff\"", " at line 1 column 2"},
        {"{\"a\": 1,}", " at line 1 column 9"},
    };
    for (const Case& c : cases) {
        auto doc = parse(c.text);
        ASSERT_FALSE(doc) << c.text;
        EXPECT_TRUE(doc.error().ends_with(c.suffix)) << c.text << " -> " << doc.error();
        EXPECT_FALSE(doc.error().starts_with("[json.exception")) << doc.error();
        // The bad token is not echoed: it may not even be UTF-8.
        EXPECT_EQ(doc.error().find("last read"), std::string::npos) << doc.error();
        EXPECT_EQ(doc.error().find('\xff'), std::string::npos);
    }
}

TEST(JsonRead, CapsNesting) {
    std::string deep(128, '[');
    deep += std::string(128, ']');
    EXPECT_TRUE(parse(deep));
    std::string deeper = "[" + deep + "]";
    // 128 levels are allowed, so the extra bracket makes the 129th opening one fail, at column
    // 129.
    auto doc = parse(deeper);
    ASSERT_FALSE(doc);
    EXPECT_TRUE(doc.error().starts_with("recursion limit exceeded at line 1 column 129")) << doc.error();
    // A hostile document of millions of brackets fails fast instead of
    // building a value too deep to copy.
    EXPECT_FALSE(parse(std::string(4'000'000, '[')));
}

TEST(JsonRead, MemberLookup) {
    auto doc = parse(R"({"a": {"b": null}})");
    ASSERT_TRUE(doc);
    ASSERT_NE(nolt::json::find_member(*doc, "a"), nullptr);
    EXPECT_EQ(nolt::json::find_member(*doc, "b"), nullptr);
    // Looking into a null value gives no member rather than a failure.
    EXPECT_EQ(nolt::json::find_member((*doc)["a"]["b"], "x"), nullptr);
}

}  // namespace
