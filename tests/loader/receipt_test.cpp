/*
 * Pins the text form of a loader receipt from both sides: the exact bytes the writer produces, the
 * variant forms the reader takes, and the exact error texts it gives for the ones it refuses. The
 * writer's output is fed back to the reader, so the two must change together. The table tests give
 * each case a label, which is printed on failure because the inputs look much alike.
 */
#include "fabric/fabric.hpp"
#include "loader/receipt.hpp"

#include <gtest/gtest.h>

namespace nolt::loader {
namespace {

// Both have the length of a SHA-256 digest in hex. They differ so that a digest landing in the
// wrong member shows up in a comparison.
const std::string kSha(64, 'a');
const std::string kOtherSha(64, 'b');

// The artifacts are deliberately not in alphabetical order: a writer or reader that sorted them
// would break the layout check or the round trip.
Receipt sample() {
    return {"1.21.1", "0.16.9", kSha, {{"org/ow2/asm/asm/9.6/asm-9.6.jar", kOtherSha, 123598}, {"a/b/1/b-1.jar", kSha, 1}}};
}

TEST(ReceiptText, PrettyLayoutWithoutFinalLineBreak) {
    const std::string text = write_loader_receipt(sample());
    // Member order, two-space indent and the missing final line break are all part of the
    // comparison, so any change in layout fails here.
    const std::string expected = "{\n"
                                 "  \"game\": \"1.21.1\",\n"
                                 "  \"loader\": \"0.16.9\",\n"
                                 "  \"profile_sha256\": \"" + kSha + "\",\n"
                                 "  \"artifacts\": [\n"
                                 "    {\n"
                                 "      \"rel\": \"org/ow2/asm/asm/9.6/asm-9.6.jar\",\n"
                                 "      \"sha256\": \"" + kOtherSha + "\",\n"
                                 "      \"bytes\": 123598\n"
                                 "    },\n"
                                 "    {\n"
                                 "      \"rel\": \"a/b/1/b-1.jar\",\n"
                                 "      \"sha256\": \"" + kSha + "\",\n"
                                 "      \"bytes\": 1\n"
                                 "    }\n"
                                 "  ]\n"
                                 "}";
    EXPECT_EQ(text, expected);
    // An empty list stays on one line as `[]`, unlike a filled one, which is spread over several.
    EXPECT_NE(write_loader_receipt({"1.21", "0.1.2", kSha, {}}).find("\"artifacts\": []\n}"), std::string::npos);
    EXPECT_EQ(parse_loader_receipt(text), sample());
}

TEST(ReceiptText, ReadsTheStoredAndThePositionalForms) {
    const std::string artifact = "{\"rel\":\"a/b/1/b-1.jar\",\"sha256\":\"" + kSha + "\",\"bytes\":1}";
    // Objects may list their members in any order and carry unknown ones, even nested. Arrays
    // carry the same values by position: game, loader, profile digest, artifacts; and within an
    // artifact path, digest, size.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"object", "{\"game\":\"1.21\",\"loader\":\"0.1.2\",\"profile_sha256\":\"" + kSha + "\",\"artifacts\":[" + artifact + "]}"},
        {"members in another order with extras",
         " {\"artifacts\":[{\"bytes\":1,\"x\":[1,{\"y\":[]}],\"sha256\":\"" + kSha +
             "\",\"rel\":\"a/b/1/b-1.jar\"}],\"note\":{\"a\":[1,2,{\"b\":null}]},\"profile_sha256\":\"" + kSha +
             "\",\"loader\":\"0.1.2\",\"game\":\"1.21\"}\n"},
        {"positional receipt", "[\"1.21\",\"0.1.2\",\"" + kSha + "\",[" + artifact + "]]"},
        {"positional artifact", "{\"game\":\"1.21\",\"loader\":\"0.1.2\",\"profile_sha256\":\"" + kSha +
                                    "\",\"artifacts\":[[\"a/b/1/b-1.jar\",\"" + kSha + "\",1]]}"},
    };
    // One expected value serves all cases, since the forms differ only in spelling.
    const Receipt expected{"1.21", "0.1.2", kSha, {{"a/b/1/b-1.jar", kSha, 1}}};
    for (const auto& c : cases) {
        auto parsed = fabric::parse_fabric_receipt(c.text);
        // The assertion ends the test at the first refused text, so the dereference below is
        // reached only with a value.
        ASSERT_TRUE(parsed) << c.what << ": " << parsed.error();
        EXPECT_EQ(*parsed, expected) << c.what;
    }
}

TEST(ReceiptText, RefusesWithTheReadersPlacedFaults) {
    // This prefix is 116 characters long, so whatever a case appends starts at column 117. In
    // `"artifacts":{}}` the opening brace of the map is therefore at column 129. A change to the
    // prefix shifts the expected columns of every case built on it.
    const std::string head = "{\"game\":\"1.21\",\"loader\":\"0.1.2\",\"profile_sha256\":\"" + kSha + "\",";
    // Columns count from 1. A wrong string is placed at its closing quote, a wrong number one past
    // its last digit: in `{"game":1}` the digit is at column 9 and the error says 10. A missing
    // member is reported at the closing brace of its object, a duplicate at the closing quote of
    // the repeated name.
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"missing member", "{\"game\":\"1.21\",\"loader\":\"0.1.2\",\"artifacts\":[]}",
         "missing field `profile_sha256` at line 1 column 47"},
        {"duplicate member", "{\"game\":\"1.21\",\n\"game\":\"1.21\"}", "duplicate field `game` at line 2 column 6"},
        {"bytes as text", head + "\"artifacts\":[{\"rel\":\"a\",\"sha256\":\"b\",\"bytes\":\"12\"}]}",
         "invalid type: string \"12\", expected u64 at line 1 column 165"},
        {"negative bytes", head + "\"artifacts\":[{\"rel\":\"a\",\"sha256\":\"b\",\"bytes\":-1}]}",
         "invalid value: integer `-1`, expected u64 at line 1 column 164"},
        {"fractional bytes", head + "\"artifacts\":[{\"rel\":\"a\",\"sha256\":\"b\",\"bytes\":1.5}]}",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 165"},
        {"artifact missing a member", head + "\"artifacts\":[{\"rel\":\"a\",\"bytes\":1}]}",
         "missing field `sha256` at line 1 column 150"},
        {"game a number", "{\"game\":1}", "invalid type: integer `1`, expected a string at line 1 column 10"},
        {"artifacts an object", head + "\"artifacts\":{}}", "invalid type: map, expected a sequence at line 1 column 129"},
        {"artifact a string", head + "\"artifacts\":[\"a\"]}",
         "invalid type: string \"a\", expected struct Artifact at line 1 column 132"},
        {"not a record", "\"receipt\"", "invalid type: string \"receipt\", expected struct Receipt at line 1 column 9"},
        {"short positional", "[\"1.21\",\"0.1.2\"]", "invalid length 2, expected struct Receipt with 4 elements at line 1 column 16"},
        {"long positional", "[\"1.21\",\"0.1.2\",\"x\",[],\"y\"]",
         "invalid length, expected struct Receipt with 4 elements at line 1 column 26"},
        {"duplicate artifact member", head + "\"artifacts\":[{\"rel\":\"a\",\"rel\":\"b\"}]}",
         "duplicate field `rel` at line 1 column 145"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_loader_receipt(c.text);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error(), c.expected) << c.what;
    }
    // Malformed text comes with the lexer's own description and its place.
    for (const std::string bad : {"", "{", "{\"game\":\"1.21\"} x", "{\"game\":\"1.21\",}"}) {
        auto parsed = parse_loader_receipt(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_NE(parsed.error().find(" at line 1 column "), std::string::npos) << parsed.error();
    }
}

}  // namespace
}  // namespace nolt::loader
