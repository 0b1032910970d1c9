/*
 * Pins down how decode_arguments turns a JSON payload into typed values according to a table of
 * ArgSpec entries, and the exact wording of each refusal. A parameterised suite runs single values
 * through one-key tables, so a row needs only a type, a JSON text and a reason. The plain tests
 * cover what one key cannot show: which failure is reported first, missing and extra keys,
 * payloads that are not objects, and raw bytes. Values are then read back through the typed
 * accessors of the decoded result, which throw on a wrong type or an unknown key.
 */
#include "app/arguments.hpp"

#include <gtest/gtest.h>

namespace nolt::app {
namespace {

using nlohmann::json;

// One row of the table below. The refusal holds only the reason; the test adds the part that names
// key and command.
struct TypeCase {
    ArgType type;
    const char* value;        // JSON text of the argument's value
    const char* refusal;      // the reason, or nullptr when the value decodes
};

// Carries no state of its own; the row reaches the test through GetParam().
class ArgumentTypes : public ::testing::TestWithParam<TypeCase> {};

// The value is wrapped as {"k": value} and decoded against a table with that single key. A row of
// u8 and 256 must therefore give "invalid args `k` for command `nolt_cmd`: invalid value: integer
// `256`, expected u8".
TEST_P(ArgumentTypes, AcceptOrRefuseWithTheReadersReason) {
    const auto& c = GetParam();
    const ArgSpec spec[] = {{"k", c.type}};
    auto args = json::object();
    args["k"] = json::parse(c.value);
    auto decoded = decode_arguments("nolt_cmd", spec, args);
    if (c.refusal == nullptr) {
        // The streamed error() is evaluated only if the expectation fails, which is when an error
        // exists to be read.
        EXPECT_TRUE(decoded.has_value()) << decoded.error();
    } else {
        // ASSERT leaves the test here if the value decoded, so the next line never asks a
        // successful result for its error.
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), std::string("invalid args `k` for command `nolt_cmd`: ") + c.refusal);
    }
}

// Numbers are tried at the edges of their range: 4294967295 fits u32 and 4294967296 does not. A
// whole number out of range is an "invalid value", while another JSON type is an "invalid type";
// 7.0 counts as floating point although it has no fraction. A profile may be an object, where
// unknown keys are ignored, or an array of exactly id, name, version, loader and ram in that
// order. Test names come from the row index, so inserting a row renames the cases after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentTypes,
    ::testing::Values(
        TypeCase{ArgType::string, R"("")", nullptr}, TypeCase{ArgType::string, R"("żółw")", nullptr},
        TypeCase{ArgType::string, "7", "invalid type: integer `7`, expected a string"},
        TypeCase{ArgType::string, "null", "invalid type: null, expected a string"},
        TypeCase{ArgType::string, "[]", "invalid type: sequence, expected a string"},
        TypeCase{ArgType::boolean, "true", nullptr}, TypeCase{ArgType::boolean, "false", nullptr},
        TypeCase{ArgType::boolean, R"("true")", R"(invalid type: string "true", expected a boolean)"},
        TypeCase{ArgType::boolean, "1", "invalid type: integer `1`, expected a boolean"},
        TypeCase{ArgType::u32, "0", nullptr}, TypeCase{ArgType::u32, "7", nullptr},
        TypeCase{ArgType::u32, "4294967295", nullptr},
        TypeCase{ArgType::u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
        TypeCase{ArgType::u32, "-1", "invalid value: integer `-1`, expected u32"},
        TypeCase{ArgType::u32, "1.5", "invalid type: floating point `1.5`, expected u32"},
        TypeCase{ArgType::u32, "7.0", "invalid type: floating point `7.0`, expected u32"},
        TypeCase{ArgType::u32, R"("7")", R"(invalid type: string "7", expected u32)"},
        TypeCase{ArgType::u64, "18446744073709551615", nullptr},
        TypeCase{ArgType::u64, "-5", "invalid value: integer `-5`, expected u64"},
        TypeCase{ArgType::u64, "0.5", "invalid type: floating point `0.5`, expected u64"},
        TypeCase{ArgType::u8, "255", nullptr},
        TypeCase{ArgType::u8, "256", "invalid value: integer `256`, expected u8"},
        TypeCase{ArgType::u8, "true", "invalid type: boolean `true`, expected u8"},
        TypeCase{ArgType::string_list, "[]", nullptr}, TypeCase{ArgType::string_list, R"(["a", ""])", nullptr},
        TypeCase{ArgType::string_list, R"(["a", 1])", "invalid type: integer `1`, expected a string"},
        TypeCase{ArgType::string_list, R"("a")", R"(invalid type: string "a", expected a sequence)"},
        TypeCase{ArgType::string_list, "{}", "invalid type: map, expected a sequence"},
        TypeCase{ArgType::optional_string, R"("")", nullptr}, TypeCase{ArgType::optional_string, "null", nullptr},
        TypeCase{ArgType::optional_string, "8", "invalid type: integer `8`, expected a string"},
        TypeCase{ArgType::optional_boolean, "null", nullptr}, TypeCase{ArgType::optional_boolean, "false", nullptr},
        TypeCase{ArgType::optional_boolean, R"("yes")", R"(invalid type: string "yes", expected a boolean)"},
        TypeCase{ArgType::profile, R"({"id":"a","name":"b","version":"1.21","loader":"Vanilla","ram":4})", nullptr},
        TypeCase{ArgType::profile, R"({"id":"a","name":"b","version":"1.21","loader":"Vanilla","ram":4,"x":[]})", nullptr},
        TypeCase{ArgType::profile, R"({"id":"a","name":"b","version":"1.21","loader":"Vanilla"})", "missing field `ram`"},
        TypeCase{ArgType::profile, R"({"id":"a","name":"b","version":"1.21","loader":"Vanilla","ram":"4"})",
                 R"(invalid type: string "4", expected u8)"},
        TypeCase{ArgType::profile, R"({"id":1,"name":"b","version":"1.21","loader":"Vanilla","ram":4})",
                 "invalid type: integer `1`, expected a string"},
        TypeCase{ArgType::profile, R"({"id":"a","name":"b","version":"1.21","loader":"Vanilla","ram":300})",
                 "invalid value: integer `300`, expected u8"},
        TypeCase{ArgType::profile, R"(["a","b","1.21","Vanilla",4])", nullptr},
        TypeCase{ArgType::profile, "[]", "invalid length 0, expected struct Profile with 5 elements"},
        TypeCase{ArgType::profile, R"(["a","b","1.21","Vanilla",4.5])", "invalid type: floating point `4.5`, expected u8"},
        TypeCase{ArgType::profile, R"("a")", R"(invalid type: string "a", expected struct Profile)"}),
    [](const ::testing::TestParamInfo<TypeCase>& param) { return "case" + std::to_string(param.index); });

// The first key is present and valid, so the failure must come from the second. Command and key
// appear twice in the text: once in the common prefix and once in the reason itself.
TEST(Arguments, MissingRequiredKeyNamesCommandAndKey) {
    const ArgSpec spec[] = {{"id", ArgType::string}, {"allowMods", ArgType::boolean}};
    auto decoded = decode_arguments("nolt_game_launch", spec, json{{"id", "a"}});
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(),
              "invalid args `allowMods` for command `nolt_game_launch`: command nolt_game_launch missing required key allowMods");
}

// Both "id" (a number) and "enabled" (a string) are wrong here. The json type keeps its keys
// sorted, so a decoder that walked the object would meet "enabled" first; walking the table meets
// "id" first.
TEST(Arguments, OnlyTheFirstFailingKeyInTableOrderIsReported) {
    const ArgSpec spec[] = {{"id", ArgType::string}, {"name", ArgType::string}, {"enabled", ArgType::boolean}};
    // Object keys arrive in another order; the table's order decides.
    auto decoded = decode_arguments("nolt_set_mod_enabled", spec, json::parse(R"({"enabled":"no","name":"m","id":3})"));
    ASSERT_FALSE(decoded);
    // rfind with position 0 finds the text only at the very start, so this checks the prefix and
    // leaves the reason open.
    EXPECT_EQ(decoded.error().rfind("invalid args `id` for command `nolt_set_mod_enabled`: ", 0), 0u) << decoded.error();
}

// "projectid" differs from "projectId" only in case, and that is enough for the required key to
// count as missing.
TEST(Arguments, KeysMatchExactlyAndExtraKeysAreIgnored) {
    const ArgSpec spec[] = {{"projectId", ArgType::string}};
    EXPECT_FALSE(decode_arguments("nolt_x", spec, json{{"projectid", "p"}}));
    auto decoded = decode_arguments("nolt_x", spec, json{{"projectId", "p"}, {"extra", 1}});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->string("projectId"), "p");
}

// Absent key, null value and a payload that is no object at all lead to the same result: decoding
// succeeds and the accessor gives no value.
TEST(Arguments, OptionalArgumentsNotGiven) {
    const ArgSpec spec[] = {{"major", ArgType::optional_string}};
    for (const char* args : {"{}", R"({"major":null})", "[]", "null", "5"}) {
        auto decoded = decode_arguments("nolt_java_status", spec, json::parse(args));
        ASSERT_TRUE(decoded) << args;
        EXPECT_FALSE(decoded->optional_string("major").has_value()) << args;
    }
    // An empty string is a given value, so it must come back as an engaged optional and not be
    // merged with "not given".
    auto empty = decode_arguments("nolt_java_status", spec, json{{"major", ""}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->optional_string("major"), std::optional<std::string>(""));
}

// An array is not matched to the keys by position, even though its one element would suit
// "version". This differs from a profile value, where an array is accepted.
TEST(Arguments, ArgumentsThatAreNotAnObjectMissEveryRequiredKey) {
    const ArgSpec spec[] = {{"version", ArgType::string}};
    auto decoded = decode_arguments("nolt_preflight", spec, json::array({"1.21"}));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "invalid args `version` for command `nolt_preflight`: command nolt_preflight missing required key version");
}

// A binary value cannot come out of JSON text, so it is built directly. It gets a reason of its
// own instead of the "missing required key" used for other payloads that are not objects.
TEST(Arguments, BytesPayload) {
    const ArgSpec spec[] = {{"png", ArgType::string}};
    auto decoded = decode_arguments("nolt_account_set_skin", spec, json::binary({1, 2, 3}));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(),
              "invalid args `png` for command `nolt_account_set_skin`: command nolt_account_set_skin expected a value for "
              "key png but the IPC call used a bytes payload");
    // A command without arguments reads no key, so raw bytes do not matter to it.
    EXPECT_TRUE(decode_arguments("nolt_game_status", {}, json::binary({1})));
}

// The three integers are the largest their types hold, so a conversion through a narrower or
// signed type would show up as a changed value.
TEST(Arguments, DecodedValuesReadBack) {
    const ArgSpec spec[] = {{"id", ArgType::u32},          {"offset", ArgType::u64},
                            {"ram", ArgType::u8},          {"approved", ArgType::string_list},
                            {"renew", ArgType::optional_boolean}, {"profile", ArgType::profile}};
    auto decoded = decode_arguments(
        "nolt_x", spec,
        json::parse(R"({"id":4294967295,"offset":18446744073709551615,"ram":255,"approved":["a","b"],"renew":true,
                        "profile":{"id":"i","name":"n","version":"1.20.4","loader":"Fabric","ram":8}})"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->u32("id"), 4294967295u);
    EXPECT_EQ(decoded->u64("offset"), 18446744073709551615u);
    EXPECT_EQ(decoded->u8("ram"), 255);
    EXPECT_EQ(decoded->strings("approved"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(decoded->optional_boolean("renew"), std::optional<bool>(true));
    const Profile& p = decoded->profile("profile");
    // Joining the four strings checks them in one go: "i", "n", "1.20.4" and "Fabric" give this
    // text only if no field was swapped.
    EXPECT_EQ(p.id + p.name + p.version + p.loader, "in1.20.4Fabric");
    EXPECT_EQ(p.ram, 8);
    // "id" exists but was decoded as u32, and "nope" is not in the table. Both are mistakes in the
    // calling code, so they throw instead of returning an error.
    EXPECT_THROW((void)decoded->string("id"), std::logic_error);
    EXPECT_THROW((void)decoded->string("nope"), std::logic_error);
}

// Short strings are quoted in the reason, as "yes" is in the table above. At 5000 bytes the reason
// gives the length instead, which keeps the message short whatever the page sends.
TEST(Arguments, LongStringsAreNotQuotedWholeInReasons) {
    const ArgSpec spec[] = {{"enabled", ArgType::boolean}};
    auto decoded = decode_arguments("nolt_x", spec, json{{"enabled", std::string(5000, 'a')}});
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "invalid args `enabled` for command `nolt_x`: invalid type: string of 5000 bytes, expected a boolean");
}

}  // namespace
}  // namespace nolt::app
