/*
 * Covers the profile as a value: the rules for its id and fields, its two written forms, and the
 * parser that reads it back. Parsing and validation are separate steps. The parser settles shape
 * and types and reports a position in the text, while validate_profile applies the field rules and
 * answers with one fixed message. Most cases are tables whose text or label is printed when a row
 * fails.
 */
#include "instance_store/profile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolt::instance_store {
namespace {

// The texts in the parser cases spell out these same five values, so a change here has to be made
// there too.
Profile sample() { return Profile{"a-b-c", "Survival", "1.21.4", "Fabric", 4}; }

TEST(InstanceId, FollowsTheCharacterSetLengthAndDeviceNameRules) {
    struct Case {
        std::string id;
        bool valid;
    };
    // Length ends at 64 characters. Device names are refused in any case, but only as the whole
    // id: con and Com1 fail, while con1 and console pass. Letters outside ASCII fail, as do the
    // underscore, dot and slash.
    const std::vector<Case> cases = {
        {"a-b-c", true},
        {std::string(64, 'x'), true},
        {std::string(65, 'x'), false},
        {"", false},
        {"con", false},
        {"Com1", false},
        {"lpt9", false},
        {"NUL", false},
        {"con1", true},
        {"console", true},
        {"a_b", false},
        {"a.b", false},
        {"..", false},
        {"a/b", false},
        {"zażółć", false},
        {"123e4567-e89b-12d3-a456-426614174000", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_instance_id(c.id), c.valid) << c.id;
}

TEST(ValidateProfile, AppliesEveryFieldRuleWithOneMessage) {
    // 48 characters of which many are two-byte letters: counted as characters.
    const std::string name48 = std::string(40, 'a') + "ąęółśżźć";
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, which is why the long name
        // is passed in as an argument.
        void (*change)(Profile&, const std::string&);
        bool valid;
    };
    // Spaces around a name are allowed, but a name or version made only of white space is not. The
    // ram rows fix the upper end at 16 and show that 0 is out. The C1 literal is split before its
    // b because a hex escape would otherwise take that letter as another digit.
    const std::vector<Case> cases = {
        {"sample", [](Profile&, const std::string&) {}, true},
        {"48 characters", [](Profile& p, const std::string& n) { p.name = n; }, true},
        {"49 characters", [](Profile& p, const std::string& n) { p.name = n + "a"; }, false},
        {"empty name", [](Profile& p, const std::string&) { p.name = ""; }, false},
        {"only spaces", [](Profile& p, const std::string&) { p.name = "   "; }, false},
        // U+3000 IDEOGRAPHIC SPACE and U+00A0 are White_Space too.
        {"only unicode space", [](Profile& p, const std::string&) { p.name = "\xE3\x80\x80\xC2\xA0"; }, false},
        {"tab", [](Profile& p, const std::string&) { p.name = "a\tb"; }, false},
        {"C1 control", [](Profile& p, const std::string&) { p.name = "a\xC2\x85" "b"; }, false},
        {"not UTF-8", [](Profile& p, const std::string&) { p.name = "a\xFF"; }, false},
        {"leading space kept", [](Profile& p, const std::string&) { p.name = " Survival "; }, true},
        {"version 64", [](Profile& p, const std::string&) { p.version = std::string(64, '1'); }, true},
        {"version 65", [](Profile& p, const std::string&) { p.version = std::string(65, '1'); }, false},
        {"version blank", [](Profile& p, const std::string&) { p.version = " "; }, false},
        {"lower-case loader", [](Profile& p, const std::string&) { p.loader = "fabric"; }, false},
        {"Forge passes", [](Profile& p, const std::string&) { p.loader = "Forge"; }, true},
        {"NeoForge passes", [](Profile& p, const std::string&) { p.loader = "NeoForge"; }, true},
        {"ram 0", [](Profile& p, const std::string&) { p.ram = 0; }, false},
        {"ram 16", [](Profile& p, const std::string&) { p.ram = 16; }, true},
        {"ram 17", [](Profile& p, const std::string&) { p.ram = 17; }, false},
        {"bad id", [](Profile& p, const std::string&) { p.id = "a_b"; }, false},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh sample, so one change cannot affect the next row.
        Profile p = sample();
        c.change(p, name48);
        const auto result = validate_profile(p);
        EXPECT_EQ(result.has_value(), c.valid) << c.what;
        if (!result) {
            EXPECT_EQ(result.error(), kBadProfileMessage) << c.what;
        }
    }
}

TEST(ProfileForms, PrettyFormIsExactAndEscapesOnlyWhatJsonMust) {
    // The name holds Polish letters, quotes and a backslash: the letters must stay as they are,
    // and only the other two are escaped.
    Profile p{"x1", "Zażółć \"gęślą\"\\", "1.21", "Vanilla", 8};
    // Indentation, key order and the missing newline at the end are all part of the expectation;
    // prepare_instance is held to this same text on disk.
    EXPECT_EQ(profile_to_pretty_json(p),
              "{\n  \"id\": \"x1\",\n  \"name\": \"Zażółć \\\"gęślą\\\"\\\\\",\n  \"version\": \"1.21\",\n"
              "  \"loader\": \"Vanilla\",\n  \"ram\": 8\n}");
    // The keys follow the order of the fields and not the alphabet, so the JSON type must keep
    // insertion order.
    EXPECT_EQ(profile_to_json(p).dump(),
              R"({"id":"x1","name":"Zażółć \"gęślą\"\\","version":"1.21","loader":"Vanilla","ram":8})");
    // Reading the text back must give an equal profile, which shows that the escapes are undone.
    auto back = parse_profile(profile_to_pretty_json(p));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, p);
}

TEST(ParseProfile, ReadsTheObjectAndArrayFormsAndRefusesTheRest) {
    struct Case {
        std::string text;
        bool ok;
        std::string error_part;
    };
    // Keys may come in any order and unknown ones are ignored, but a repeated key is refused even
    // with an equal value. The array form goes by position and needs all five elements. White
    // space may follow the value, other text may not. The ram must be a whole number that fits in
    // eight bits, so 256, 4.5 and "4" all fail.
    const std::vector<Case> cases = {
        {R"({"ram":4,"loader":"Fabric","version":"1.21.4","name":"Survival","id":"a-b-c"})", true, ""},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":4,"extra":[1]})", true, ""},
        {R"(["a-b-c","Survival","1.21.4","Fabric",4])", true, ""},
        {"{\"id\":\"a-b-c\",\"name\":\"Survival\",\"version\":\"1.21.4\",\"loader\":\"Fabric\",\"ram\":4}\r\n\t ", true, ""},
        {R"({"id":"a-b-c","id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":4})", false,
         "duplicate key"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":4} x)", false, "line 1"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":4}{})", false, "line 1"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric"})", false, "missing field `ram`"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":256})", false, "u8"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":4.5})", false, "u8"},
        {R"({"id":"a-b-c","name":"Survival","version":"1.21.4","loader":"Fabric","ram":"4"})", false, "u8"},
        {R"(["a-b-c","Survival","1.21.4","Fabric"])", false, "invalid length 4"},
        {R"("a-b-c")", false, "expected struct Profile"},
        {"", false, "line 1"},
    };
    for (const auto& c : cases) {
        const auto result = parse_profile(c.text);
        EXPECT_EQ(result.has_value(), c.ok) << c.text;
        if (result) {
            EXPECT_EQ(*result, sample()) << c.text;
        } else {
            EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.text << " -> " << result.error();
            // Each refused text must also say where reading stopped, whatever the reason.
            EXPECT_NE(result.error().find(" at line "), std::string::npos) << c.text << " -> " << result.error();
        }
    }
}

TEST(ParseProfile, KeepsRamOutsideTheFieldRuleForValidation) {
    // 0 fits in eight bits, so the parser accepts it, and the range rule is left to
    // validate_profile. Callers need both steps before they rely on the value.
    const auto zero = parse_profile(R"(["a","b","c","Vanilla",0])");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->ram, 0);
    EXPECT_FALSE(validate_profile(*zero));
}

TEST(JsonListHasText, MatchesOnlyStringElementsOfAnArray) {
    const auto list = nlohmann::json::parse(R"(["1.21.4", 5])");
    EXPECT_TRUE(json_list_has_text(list, "1.21.4"));
    // The list holds the number 5, which does not match the text "5".
    EXPECT_FALSE(json_list_has_text(list, "5"));
    // An element has to match as a whole; the beginning of one is not enough.
    EXPECT_FALSE(json_list_has_text(list, "1.21"));
    // A lone string is not a list, and an object is not searched by its values.
    EXPECT_FALSE(json_list_has_text(nlohmann::json("1.21.4"), "1.21.4"));
    EXPECT_FALSE(json_list_has_text(nlohmann::json::object({{"a", "1.21.4"}}), "1.21.4"));
}

}  // namespace
}  // namespace nolt::instance_store
