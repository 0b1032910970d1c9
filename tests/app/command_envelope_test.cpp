/*
 * Checks the reading of a command envelope, the JSON text that carries a command's name, key,
 * arguments and id. Accepted texts show which fields may be left out and what stands in for them;
 * refused texts show the wording and whether the id survives into the error. The size and nesting
 * limits are tested through the constants the reader exports.
 */
#include "app/command_envelope.hpp"

#include <gtest/gtest.h>

namespace nolt::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Every refusal message is expected to start with this.
constexpr std::string_view kPrefix = "invalid command envelope: ";

// Builds balanced arrays, so nested(3) is "[[[]]]" and only the depth can be a reason to refuse
// it.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(CommandEnvelope, ReadsTheFieldsOfEveryChannel) {
    auto full = read_command_envelope(R"({"key":"k","cmd":"nolt_x","args":{"a":[1,{"b":2}]},"id":{"z":1,"a":2},"options":{}})");
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->name, "nolt_x");
    EXPECT_EQ(full->key, "k");
    EXPECT_EQ(full->args, json::parse(R"({"a":[1,{"b":2}]})"));
    // The id was sent with "z" before "a" and comes back with its keys sorted.
    EXPECT_EQ(full->id.dump(), R"({"a":2,"z":1})");

    // Whitespace around the object is accepted, and "cmd" alone is enough, even when empty.
    // Missing arguments become an empty object, not null.
    auto bare = read_command_envelope(" {\"cmd\":\"\"}\r\n");
    ASSERT_TRUE(bare) << bare.error().message;
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->args, json::object());
    EXPECT_EQ(bare->key, "");
    EXPECT_TRUE(bare->id.is_null());

    // Arguments of any type are handed on as sent; the entry judges them.
    auto listed = read_command_envelope(R"({"cmd":"c","args":[1],"key":5,"id":-1.5})");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->args, json::array({1}));
    // A key that is not a string reads as an empty one; it does not make the envelope fail.
    EXPECT_EQ(listed->key, "");
    EXPECT_EQ(listed->id, ordered_json(-1.5));
}

// The id is kept only where the text parsed and "cmd" was at fault. Bad syntax, a duplicate key or
// too much nesting gives a null id, even where the text contains one, as with "id":7 below.
TEST(CommandEnvelope, FaultsAreWordedAndKeepTheIdWhenReadable) {
    const struct {
        std::string text;
        std::string reason;  // the start of the message after the prefix
        ordered_json id;
    } cases[] = {
        {"", "empty", nullptr},
        {" \t\r\n", "empty", nullptr},
        {"not json", "syntax error", nullptr},
        {"[]", "not a JSON object", nullptr},
        {"\"cmd\"", "not a JSON object", nullptr},
        {R"({"id":3})", "\"cmd\" must be the command's name as a string", 3},
        {R"({"id":"a","cmd":null})", "\"cmd\" must be the command's name as a string", "a"},
        {R"({"cmd":"a","cmd":"b","id":1})", "duplicate key \"cmd\"", nullptr},
        {R"({"cmd":"a"} {"cmd":"b"})", "syntax error", nullptr},
        {R"({"cmd":"a","args":)" + nested(kMaxEnvelopeDepth) + "}", "recursion limit exceeded at line 1 column", nullptr},
        {R"({"cmd":"a","id":7,"args":)" + nested(100'000) + "}", "recursion limit exceeded", nullptr},
        {std::string(kMaxEnvelopeBytes + 1, ' '), "larger than 16777216 bytes", nullptr},
    };
    // The oversized text consists of spaces, so its row also shows that the size is judged before
    // emptiness.
    for (const auto& c : cases) {
        auto read = read_command_envelope(c.text);
        ASSERT_FALSE(read) << c.text.substr(0, 60);
        // Only the start is compared, because the parser's own details can follow it.
        EXPECT_EQ(read.error().message.rfind(std::string(kPrefix) + c.reason, 0), 0u) << read.error().message;
        EXPECT_EQ(read.error().id, c.id) << c.text.substr(0, 60);
    }
    EXPECT_EQ(envelope_too_large_message(), std::string(kPrefix) + "larger than 16777216 bytes");
}

// With two levels used by the envelope and "args", cap - 2 brackets reach the cap exactly and cap
// - 1 go one past it.
TEST(CommandEnvelope, NestingUpToTheCapIsRead) {
    // The envelope is one level, "args" another.
    auto deepest = read_command_envelope(R"({"cmd":"a","args":{"x":)" + nested(kMaxEnvelopeDepth - 2) + "}}");
    ASSERT_TRUE(deepest) << deepest.error().message;
    auto over = read_command_envelope(R"({"cmd":"a","args":{"x":)" + nested(kMaxEnvelopeDepth - 1) + "}}");
    EXPECT_FALSE(over);
}

}  // namespace
}  // namespace nolt::app
