/*
 * Checks the Modrinth helpers, from plain text rules up to whole requests. The first tests call
 * functions on literal ids, URLs and JSON, where JSON of the wrong type is read as empty, absent
 * or zero. The ModrinthBodies tests use a client against the fixture's fake hosts: an answer is
 * stored in modrinth_ or a fault set in world_, and only then is get called, since it makes its
 * request at once. Error texts are compared, so rewording one breaks a test.
 */
#include "modrinth/api.hpp"

#include "core/modrinth_client.hpp"
#include "modrinth/modrinth_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nolt::modrinth {
namespace {

using testing::ModrinthFixture;

TEST(ModrinthIds, AreEightLettersAndDigits) {
    // The last id has eight characters but nine bytes, because é takes two, and é is not one of
    // the allowed letters.
    const std::pair<const char*, bool> cases[] = {
        {"P7dR8mSH", true}, {"AANobbMI", true}, {"12345678", true}, {"P7dR8mS", false},  {"P7dR8mSHx", false},
        {"P7dR-mSH", false}, {"P7dR8mS_", false}, {"", false},     {"P7dR8mS\xC3\xA9", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(is_modrinth_id(text), expected) << text;
}

TEST(ModrinthUrls, AreFormedFromTheTemplatesWithFormEncodedQueries) {
    EXPECT_EQ(api_url("/project/AANobbMI"), "https://api.modrinth.com/v2/project/AANobbMI");
    EXPECT_EQ(api_url("/project/AANobbMI/version",
                      {{"loaders", json_array_of("fabric")}, {"game_versions", json_array_of("1.21.1")}}),
              "https://api.modrinth.com/v2/project/AANobbMI/version?loaders=%5B%22fabric%22%5D&game_versions=%5B%221.21.1%22%5D");
    // A space becomes +, so a real + has to be %2B. An unescaped & or = would be read as a
    // separator, and ż is encoded as its two UTF-8 bytes, C5 BC.
    EXPECT_EQ(api_url("/search", {{"query", "a b&c=d+ż"}}), "https://api.modrinth.com/v2/search?query=a+b%26c%3Dd%2B%C5%BC");
}

TEST(ModrinthJson, TextFieldsAreCutByCharacters) {
    const nlohmann::json object = {{"word", "zażółć"}, {"number", 5}, {"ascii", "abcdefgh"}};
    EXPECT_EQ(json_text_field(object, "word", 5), "zażół");
    // Five characters, z a ż ó ł, take 1+1+2+2+2 = 8 bytes. Cutting at five bytes would have split
    // the ó.
    EXPECT_EQ(json_text_field(object, "word", 5).size(), 8u);
    EXPECT_EQ(json_text_field(object, "number", 5), "");
    EXPECT_EQ(json_text_field(object, "missing", 5), "");
    EXPECT_EQ(json_text_field(object, "ascii", 100), "abcdefgh");
    EXPECT_EQ(json_text_field(nlohmann::json::array(), "word", 5), "");
}

TEST(ModrinthJson, TextListsSkipWhatBreaksTheRulesAndStopAtTheLimit) {
    EXPECT_EQ(json_text_list(nlohmann::json::array({"1.21", 7, "a\ab", "1.21.1"}), 10, 64),
              (std::vector<std::string>{"1.21", "1.21.1"}));
    EXPECT_EQ(json_text_list(nlohmann::json::array({"a", "b", "c"}), 2, 64), (std::vector<std::string>{"a", "b"}));
    // The limit here is three characters. abcd is dropped and not cut, unlike in json_text_field.
    // The last two are within the limit but hold the control characters U+0085 and DEL.
    EXPECT_EQ(json_text_list(nlohmann::json::array({"abcd", "abc", "x\xC2\x85y", "x\x7Fy"}), 10, 3),
              (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(json_text_list(nlohmann::json("1.21"), 10, 64).empty());
}

TEST(ModrinthJson, CountersFlagsAndDependencies) {
    // 1.0 is parsed as a floating-point number, so it is no counter even though its value is
    // whole. The flag must be a JSON true; 1 does not count.
    const auto object = nlohmann::json::parse(R"({"a": 5, "b": -1, "c": 1.0, "d": "5", "t": true, "f": 1})");
    EXPECT_EQ(json_counter(object, "a"), 5u);
    EXPECT_EQ(json_counter(object, "b"), std::nullopt);
    EXPECT_EQ(json_counter(object, "c"), std::nullopt);
    EXPECT_EQ(json_counter(object, "d"), std::nullopt);
    EXPECT_TRUE(json_flag(object, "t"));
    EXPECT_FALSE(json_flag(object, "f"));

    const auto deps = nlohmann::json::parse(R"([{"dependency_type":"required"},{"dependency_type":"optional"},
        {"dependency_type":"incompatible"},{"dependency_type":"Required"},"required",{"dependency_type":"required"}])");
    // The first and last items count. Required with a capital does not match, and the bare string
    // is not an object with a dependency_type.
    EXPECT_EQ(count_required_dependencies(deps), 2u);
    EXPECT_EQ(count_incompatible_dependencies(deps), 1u);
    EXPECT_EQ(count_required_dependencies(nlohmann::json::object()), 0u);
}

TEST(ModrinthFiles, PrimaryFileHasNoFallbackAndZipNamesKeepTheirCase) {
    const auto files = nlohmann::json::parse(R"([{"filename":"a.zip"},{"filename":"b.zip","primary":true}])");
    ASSERT_NE(pick_primary_file(files), nullptr);
    EXPECT_EQ(pick_primary_file(files)->at("filename"), "b.zip");
    // The flag has to be a boolean. The text true does not set it, and the only file is not taken
    // in its place.
    EXPECT_EQ(pick_primary_file(nlohmann::json::parse(R"([{"filename":"a.zip","primary":"true"}])")), nullptr);
    EXPECT_EQ(as_zip_file_name("Pack.ZIP"), "Pack.ZIP");
    EXPECT_EQ(as_zip_file_name("pack.jar"), std::nullopt);
    EXPECT_EQ(as_zip_file_name("a/b.zip"), std::nullopt);
    EXPECT_EQ(file_sha512(nlohmann::json{{"hashes", {{"sha512", std::string(128, 'A')}}}}), std::string(128, 'a'));
    EXPECT_EQ(file_sha512(nlohmann::json{{"hashes", {{"sha512", std::string(127, 'a')}}}}), std::nullopt);
}

// One URL offered for a file name. The project and version ids are the same for every row and are
// passed in the test.
struct CdnCase {
    std::string url;
    std::string filename;
    bool accepted;
};

TEST(ModrinthCdnUrls, OnlyTheFileOnTheCdnInItsSerialisedFormIsFetched) {
    const std::string base = "https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/";
    // In a path + stands for itself, so a+b.jar, a%2Bb.jar and a%2bb.jar all name the same file.
    // The refused rows spoil parts such as the scheme, host, port, login, project, version,
    // folder, query or fragment. In the row with x/.. the path would be right once resolved, but
    // the text is not in that form. A space passes as %20 and fails when raw for the same reason.
    const CdnCase cases[] = {
        {base + "sodium.jar", "sodium.jar", true},
        {base + "a+b.jar", "a+b.jar", true},
        {base + "a%2Bb.jar", "a+b.jar", true},
        {base + "a%2bb.jar", "a+b.jar", true},
        {base + "a%20b.jar", "a b.jar", true},
        {base + "sodium.jar/", "sodium.jar", false},
        {base + "sodium.jar?x=1", "sodium.jar", false},
        {base + "sodium.jar#x", "sodium.jar", false},
        {base + "other.jar", "sodium.jar", false},
        {"http://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://api.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com:8443/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://u:p@cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com/data/XXXXXXXX/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com/data/AANobbMI/versions/XXXXXXXX/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com/data/AANobbMI/version/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com/data/AANobbMI/x/../versions/IZskON6d/sodium.jar", "sodium.jar", false},
        // Stricter than the parsed form alone: the text must already be the
        // serialisation, so an upper-case host or an explicit :443 is refused.
        {"https://CDN.modrinth.com/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com:443/data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
        {"https://cdn.modrinth.com/data/AANobbMI/versions/IZskON6d/a b.jar", "a b.jar", false},
        {"https://cdn.modrinth.com\\data/AANobbMI/versions/IZskON6d/sodium.jar", "sodium.jar", false},
    };
    for (const auto& c : cases) {
        const auto checked = checked_cdn_file_url(c.url, "AANobbMI", "IZskON6d", c.filename);
        EXPECT_EQ(checked.has_value(), c.accepted) << c.url;
        if (checked) {
            // The accepted text comes back unchanged, so %2b is not rewritten to %2B.
            EXPECT_EQ(*checked, c.url);
        }
    }
    // The parsed form alone accepts what the serialisation rule refuses.
    EXPECT_TRUE(is_cdn_file_url("https://CDN.modrinth.com:443/data/AANobbMI/versions/IZskON6d/sodium.jar", "AANobbMI",
                                "IZskON6d", "sodium.jar"));

    // 1024 bytes pass; 1025 do not.
    const std::string long_name = std::string(1024 - base.size() - 4, 'a') + ".jar";
    // base has 57 bytes, so the name is 963 letters and .jar, and the URL has 57 + 967 = 1024.
    // Below, the extra letter goes into both URL and name, so length is the only thing that can
    // fail.
    EXPECT_TRUE(checked_cdn_file_url(base + long_name, "AANobbMI", "IZskON6d", long_name));
    EXPECT_FALSE(checked_cdn_file_url(base + "a" + long_name, "AANobbMI", "IZskON6d", "a" + long_name));
}

TEST(ModrinthIcons, OnlyCdnImagesOfTheProjectAreShownInTheirSerialisedForm) {
    // Unlike a file URL, an icon URL is rewritten: the host goes to lower case and :443 is
    // removed, while the case of the path stays. Escapes, subfolders and queries are refused.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://cdn.modrinth.com/data/AANobbMI/icon.png", "https://cdn.modrinth.com/data/AANobbMI/icon.png"},
        {"https://cdn.modrinth.com/data/AANobbMI/ICON.PNG", "https://cdn.modrinth.com/data/AANobbMI/ICON.PNG"},
        {"https://CDN.modrinth.com:443/data/AANobbMI/a_b-c.webp", "https://cdn.modrinth.com/data/AANobbMI/a_b-c.webp"},
        {"https://cdn.modrinth.com/data/AANobbMI/icon.svg", std::nullopt},
        {"https://cdn.modrinth.com/data/AANobbMI/my%20icon.png", std::nullopt},
        {"https://cdn.modrinth.com/data/XXXXXXXX/icon.png", std::nullopt},
        {"https://cdn.modrinth.com/data/AANobbMI/x/icon.png", std::nullopt},
        {"https://cdn.modrinth.com/data/AANobbMI/icon.png?v=2", std::nullopt},
        {"http://cdn.modrinth.com/data/AANobbMI/icon.png", std::nullopt},
        {"https://evil.test/data/AANobbMI/icon.png", std::nullopt},
        {"data/AANobbMI/icon.png", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(modrinth_icon_url(nlohmann::json{{"icon_url", url}}, "AANobbMI"), expected) << url;
    EXPECT_EQ(modrinth_icon_url(nlohmann::json{{"icon_url", nullptr}}, "AANobbMI"), std::nullopt);
    EXPECT_EQ(modrinth_icon_url(nlohmann::json::object(), "AANobbMI"), std::nullopt);
}

class ModrinthBodies : public ModrinthFixture {
protected:
    Result<nlohmann::json> get(const std::string& path) {
        auto client = modrinth_http_client();
        if (!client) return fail(client.error());
        return get_json(*client, api_url(path));
    }
};

TEST_F(ModrinthBodies, StatusesHaveTheirTexts) {
    modrinth_.put_answer_text("/v2/project/AANobbMI", "{}");
    // The fault covers the path of the stored answer, so the status is seen and not the body. A
    // new fault for the same path replaces the old one.
    world_.set_fault(modrinth_.api_host(), "/v2/project/AANobbMI", fakeworld::Fault::answer_status(429));
    EXPECT_EQ(get("/project/AANobbMI").error(), "Limit zapytań Modrinth. Spróbuj ponownie za chwilę.");
    world_.set_fault(modrinth_.api_host(), "/v2/project/AANobbMI", fakeworld::Fault::answer_status(503));
    EXPECT_EQ(get("/project/AANobbMI").error(), "Modrinth zwrócił HTTP 503.");
    world_.clear_faults();
    EXPECT_EQ(get("/project/XXXXXXXX").error(), "Modrinth zwrócił HTTP 404.");
    // Redirects are not followed.
    world_.set_fault(modrinth_.api_host(), "/v2/project/AANobbMI",
                     fakeworld::Fault::redirect_to("https://api.modrinth.com/v2/project/BBBBBBBB"));
    EXPECT_EQ(get("/project/AANobbMI").error(), "Modrinth zwrócił HTTP 302.");
}

TEST_F(ModrinthBodies, TheCapIsTheLargestBody) {
    // A JSON answer of exactly 8 MiB is read; one byte more is not.
    std::string exact = "[" + std::string(kJsonBodyCap - 2, ' ') + "]";
    modrinth_.put_answer_text("/v2/project/exact111", exact);
    const auto read = get("/project/exact111");
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->is_array());
    modrinth_.put_answer_text("/v2/project/exact111", exact + " ");
    EXPECT_EQ(get("/project/exact111").error(), "Plik lub odpowiedź jest zbyt duża.");

    world_.set_fault(modrinth_.api_host(), "/v2/project/big11111",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_with_length, kJsonBodyCap + 1));
    EXPECT_EQ(get("/project/big11111").error(), "Plik lub odpowiedź jest zbyt duża.");
    // A chunked body announces no length, so the limit is met only while reading, with a text of
    // its own. The 100-byte body below stays under the limit and fails later, in the JSON parser.
    world_.set_fault(modrinth_.api_host(), "/v2/project/big11111",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_chunked, kJsonBodyCap + 1));
    EXPECT_EQ(get("/project/big11111").error(), "Przekroczono limit rozmiaru.");
    world_.set_fault(modrinth_.api_host(), "/v2/project/big11111",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_chunked, 100));
    EXPECT_NE(get("/project/big11111").error().find(" at line 1 column "), std::string::npos);
}

TEST_F(ModrinthBodies, BadJsonIsPlacedByLineAndColumn) {
    // In the second line two spaces, "id" with its quotes, the colon and a space take columns 1 to
    // 8, so the ] is at 9.
    modrinth_.put_answer_text("/v2/project/AANobbMI", "{\n  \"id\": ]\n}");
    const auto read = get("/project/AANobbMI");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().ends_with(" at line 2 column 9")) << read.error();
}

TEST_F(ModrinthBodies, RequestsCarryTheUserAgentAndNoExtraHeaders) {
    modrinth_.put_answer_text("/v2/project/AANobbMI", "{}");
    ASSERT_TRUE(get("/project/AANobbMI"));
    const auto requests = world_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().headers.at("user-agent"), "NOLT-Client/1.0.0");
    EXPECT_EQ(requests.back().headers.count("authorization"), 0u);
}

}  // namespace
}  // namespace nolt::modrinth
