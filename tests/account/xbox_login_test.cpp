/*
 * Checks the chain that turns a Microsoft access token into a game session. The first tests feed
 * hand-made JSON to the parsers for tokens, profiles, lifetimes, identities and service answers,
 * mostly at the edges of their ranges. The XboxChain tests then run xbox_game_login() over real
 * HTTP requests to a fake world, getting their Microsoft token through an authorization code
 * exchange where the chain is meant to finish. Settings and account state are shared by the
 * process, so the fixture puts them back after each test.
 */
#include "account/xbox_login.hpp"

#include "account/account_state.hpp"
#include "account/sign_in.hpp"
#include "core/settings.hpp"
#include "core/url.hpp"
#include "fakeworld/account_world.hpp"

#include <gtest/gtest.h>

#include <httplib.h>

namespace nolt::account {
namespace {

using nlohmann::json;

TEST(ServiceAnswers, TokenTextsArePrintableAsciiOfBoundedLength) {
    // The length limit of 32,768 is inclusive. Spaces, control characters and bytes outside ASCII
    // are refused, as are an empty text, a number, a missing member and a value that is not an
    // object, and each refusal has the same error.
    const std::pair<json, bool> cases[] = {
        {{{"Token", "abc.DEF-123_~!"}}, true},
        {{{"Token", std::string(32768, 't')}}, true},
        {{{"Token", std::string(32769, 't')}}, false},
        {{{"Token", "with space"}}, false},
        {{{"Token", "tab\t"}}, false},
        {{{"Token", "\xc3\xa9"}}, false},
        {{{"Token", ""}}, false},
        {{{"Token", 12}}, false},
        {{{"Other", "x"}}, false},
        {json::array({"Token"}), false},
    };
    for (const auto& [value, ok] : cases) {
        const auto token = token_field(value, "Token");
        // The dump is cut to 80 characters because two of the cases hold tokens of more than
        // 32,000.
        EXPECT_EQ(token.has_value(), ok) << value.dump().substr(0, 80);
        if (!ok) {
            EXPECT_EQ(token.error(), kBadCredential);
        }
    }
}

TEST(ServiceAnswers, ProfileNamesAndIdsAreChecked) {
    // The parsed result is a pair of name and id, so second below is the id.
    const auto profile = [](json name, json id) { return parse_game_profile({{"name", name}, {"id", id}}); };
    const auto ok = profile("Nolt_1", "6F2A9C41D8E34B7A95C0E1F2A3B4C5D6");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->second, "6f2a9c41d8e34b7a95c0e1f2a3b4c5d6") << "folded to lower case";
    // The shortest name allowed, with an id that differs from all zeros in its last digit; all
    // zeros is refused below.
    EXPECT_TRUE(profile("abc", "00000000000000000000000000000001"));
    EXPECT_TRUE(profile(std::string(16, 'n'), "6f2a9c41d8e34b7a95c0e1f2a3b4c5d6"));
    // Names have 3 to 16 characters, so 2 and 17 fall just outside. The dash and the space are
    // refused while the underscore in Nolt_1 above is accepted.
    for (const json& name : {json("ab"), json(std::string(17, 'n')), json("no-dash"), json("sp ace"), json(5), json(nullptr)}) {
        EXPECT_EQ(profile(name, "6f2a9c41d8e34b7a95c0e1f2a3b4c5d6").error(), "Nieprawidłowa nazwa profilu Minecraft.") << name;
    }
    // The id must be 32 hexadecimal digits without dashes, so the usual dashed form of the same id
    // is refused and not converted.
    for (const json& id : {json(std::string(32, '0')), json(std::string(31, 'a')), json("6f2a9c41-d8e3-4b7a-95c0-e1f2a3b4c5d6"),
                           json(std::string(32, 'g')), json(7)}) {
        EXPECT_EQ(profile("Valid", id).error(), "Nieprawidłowy identyfikator profilu Minecraft.") << id;
    }
}

TEST(ServiceAnswers, SessionLifetimeIsAnIntegerWithinItsRange) {
    // Accepted values run from 121 to 86,400. The cases are raw JSON texts because the notation
    // matters: 3600.0 and 1e3 are whole numbers in value but parse as floating point, and are
    // refused.
    const std::pair<std::string, bool> cases[] = {
        {"121", true},  {"86400", true}, {"120", false}, {"86401", false}, {"-300", false}, {"3600.0", false},
        {"3.6e3", false}, {"1e3", false}, {"\"3600\"", false}, {"null", false}, {"true", false},
    };
    for (const auto& [text, ok] : cases) {
        const auto value = json::parse(R"({"expires_in":)" + text + "}");
        const auto lifetime = session_lifetime(value);
        EXPECT_EQ(lifetime.has_value(), ok) << text;
        if (!ok) {
            EXPECT_EQ(lifetime.error(), "Nieprawidłowa ważność sesji.");
        }
    }
    EXPECT_FALSE(session_lifetime(json::object()));
}

TEST(ServiceAnswers, XstsIdentityNeedsAUserHashAndKeepsOnlyAFittingXuid) {
    // Wraps one claim object in the layout of a real answer, where the identity is the first
    // element of the xui array.
    const auto identity = [](json first) { return xsts_identity({{"DisplayClaims", {{"xui", json::array({first})}}}}); };
    const std::pair<std::string, std::string> both("h", "2535428190123456");
    EXPECT_EQ(identity({{"uhs", "h"}, {"xid", "2535428190123456"}}).value(), both);
    // An xid of 24 digits, with a letter, empty or given as a number does not fail the sign-in; it
    // is dropped and the session goes on with an empty one. The user hash has no such fallback.
    for (const json& xid : {json(std::string(24, '1')), json("12a4"), json(""), json(1234)}) {
        EXPECT_EQ(identity({{"uhs", "h"}, {"xid", xid}}).value().second, "") << xid;
    }
    EXPECT_EQ(identity({{"uhs", "h"}}).value().second, "");
    EXPECT_EQ(identity({{"xid", "1"}}).error(), kBadCredential);
    // Each of these breaks the path to the first claim at a different level, and a wrong type must
    // give the refusal text instead of an exception.
    for (const json& answer : {json::object(), json{{"DisplayClaims", json::array()}}, json{{"DisplayClaims", {{"xui", json::array()}}}},
                               json{{"DisplayClaims", {{"xui", "x"}}}}}) {
        EXPECT_EQ(xsts_identity(answer).error(), "Xbox nie potwierdził tożsamości.") << answer;
    }
}

TEST(ServiceAnswers, StatusSizeAndJsonAreJudgedInThatOrder) {
    // The body is valid JSON, so the status alone decides.
    EXPECT_EQ(judge_service_answer({503, std::nullopt}, "{}", "Xbox Live").error(),
              "Xbox Live: HTTP 503. Sprawdź konto, wymagane zgody i konfigurację AppID.");
    // The announced length of 2,097,152 is enough to refuse the answer although the body has two
    // bytes.
    EXPECT_EQ(judge_service_answer({200, 2u << 20}, "{}", "Xbox XSTS").error(), "Xbox XSTS: zbyt duża odpowiedź.");
    // No length is announced here, so the body itself is measured. Spaces alone are not valid JSON
    // either, so this text also shows that size is judged before parsing.
    EXPECT_EQ(judge_service_answer({200, std::nullopt}, std::string(kServiceAnswerLimit + 1, ' '), "Microsoft").error(),
              "Microsoft: zbyt duża odpowiedź.");
    EXPECT_EQ(judge_service_answer({200, std::nullopt}, "{\"a\":", "Microsoft").error(), "Microsoft: nieprawidłowa odpowiedź.");
    // Statuses other than 200 in the success range are accepted, and a length equal to the limit
    // still passes.
    EXPECT_TRUE(judge_service_answer({204, kServiceAnswerLimit}, "{}", "Microsoft"));
}

class XboxChain : public ::testing::Test {
protected:
    fakeworld::FakeWorld world;
    fakeworld::AccountWorld accounts{world, fakeworld::AccountWorld::kClientId};
    // Copied while the fixture is being built, before SetUp() points the transport at the world,
    // so that TearDown() can restore the earlier settings.
    Settings saved = settings();

    void SetUp() override {
        world.use_for_transport();
        reset_account_state_for_tests();
    }
    void TearDown() override {
        replace_settings(saved);
        reset_account_state_for_tests();
    }

    // A Microsoft access token the fake world knows, through a real code grant.
    std::string microsoft_token(const http::Client& client) {
        // PKCE asks for at least 43 characters in a verifier. The challenge sent first is its S256
        // hash, and the verifier itself follows with the code, which lets the server link the two
        // requests.
        const std::string verifier(43, 'v');
        const std::string challenge = pkce_s256(verifier);
        const std::string redirect = "http://localhost:1234";
        // The fake world answers at once with a redirect and no page to fill in. The client does
        // not follow redirects, so the Location header can be read here.
        auto authorize = client.get("https://" + settings().microsoft_login_host +
                                    "/consumers/oauth2/v2.0/authorize?client_id=" + fakeworld::AccountWorld::kClientId +
                                    "&response_type=code&response_mode=query&redirect_uri=" + form_encode(redirect) +
                                    "&scope=XboxLive.signin&state=s&code_challenge=" + challenge + "&code_challenge_method=S256");
        EXPECT_TRUE(authorize);
        const auto location = authorize->header("Location").value_or("");
        // The code is taken by position and must therefore be the first parameter of the redirect.
        const auto code = fakeworld::decode_form(location.substr(location.find('?') + 1)).at(0).second;
        http::Request exchange;
        exchange.method = "POST";
        exchange.url = "https://" + settings().microsoft_login_host + "/consumers/oauth2/v2.0/token";
        exchange.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        // Client id and redirect address repeat those of the authorize request, since an
        // authorization code is bound to both.
        exchange.body = "client_id=" + std::string(fakeworld::AccountWorld::kClientId) + "&grant_type=authorization_code&code=" +
                        form_encode(code) + "&redirect_uri=" + form_encode(redirect) + "&code_verifier=" + verifier + "&scope=XboxLive.signin";
        auto answer = client.send(exchange);
        EXPECT_TRUE(answer);
        auto tokens = read_service_response(*answer, "Microsoft");
        EXPECT_TRUE(tokens) << tokens.error();
        // An empty text stands for a missing token, so a failure here shows up again in the login
        // that uses it.
        return token_field(*tokens, "access_token").value_or("");
    }
};

TEST_F(XboxChain, BodiesAreCompactAndByteSorted) {
    // The Microsoft token is sent with d= in front of it, while the user token below goes into its
    // array unchanged.
    EXPECT_EQ(user_token_body("ms-token").dump(),
              R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"d=ms-token","SiteName":"user.auth.xboxlive.com"},)"
              R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
    EXPECT_EQ(xsts_body("user-token").dump(),
              R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["user-token"]},"RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
}

TEST_F(XboxChain, TurnsAMicrosoftTokenIntoAGameSession) {
    auto client = account_http_client();
    ASSERT_TRUE(client);
    const auto token = microsoft_token(*client);
    const auto before = std::chrono::steady_clock::now();
    // The client id and the refresh token are not used up by the chain; they are carried into the
    // session as given, which the checks below confirm.
    auto session = xbox_game_login(*client, "client-id", token, std::string("refresh"));
    ASSERT_TRUE(session) << session.error() << " " << json(accounts.refusals()).dump();
    EXPECT_EQ(session->name, fakeworld::AccountWorld::kProfileName);
    EXPECT_EQ(session->uuid, fakeworld::AccountWorld::kProfileId);
    EXPECT_EQ(session->xuid, fakeworld::AccountWorld::kXuid);
    EXPECT_EQ(session->client, "client-id");
    EXPECT_EQ(session->refresh, "refresh");
    EXPECT_TRUE(session->access.starts_with("fake-mc-access-"));
    // 86,400 s minus a minute of margin.
    EXPECT_GE(session->expiry - before, std::chrono::seconds(86340));
    // The login read its clock somewhere between before and this line. Measured from the earlier
    // point at least 86,340 s must remain, and from the later one at most that, so the margin is
    // checked without a tolerance.
    EXPECT_LE(session->expiry - std::chrono::steady_clock::now(), std::chrono::seconds(86340));
    EXPECT_FALSE(session->remembered || session->auto_restore);
    EXPECT_TRUE(accounts.refusals().empty());
}

TEST_F(XboxChain, ShortestLifetimeGivesSixtyOneSeconds) {
    auto client = account_http_client();
    const auto token = microsoft_token(*client);
    // The game login answer is replaced by one with a known token and the shortest life.
    accounts.replace_answer(fakeworld::AccountStep::game_login, R"({"access_token":"fake-mc-short","expires_in":121})");
    // The game token above is a text made up by this test, so the profile answer is fixed too and
    // does not depend on the world knowing that token.
    accounts.replace_answer(fakeworld::AccountStep::profile, R"({"id":"6f2a9c41d8e34b7a95c0e1f2a3b4c5d6","name":"Short"})");
    const auto before = std::chrono::steady_clock::now();
    auto session = xbox_game_login(*client, "c", token, std::nullopt);
    ASSERT_TRUE(session) << session.error();
    EXPECT_GE(session->expiry - before, std::chrono::seconds(61));
    // One second of slack covers the time the requests themselves take.
    EXPECT_LE(session->expiry - before, std::chrono::seconds(62));
}

TEST_F(XboxChain, CancelStopsBeforeThePost) {
    auto client = account_http_client();
    // The flag is raised before the call, so the chain has to look at it ahead of its first
    // request. The token can be a dummy because it is not sent.
    account_cancel().store(true);
    EXPECT_EQ(xbox_game_login(*client, "c", "token", std::nullopt).error(), kSignInCancelled);
    EXPECT_EQ(world.count_requests(settings().xbox_user_host, "/user/authenticate"), 0u);
}

TEST_F(XboxChain, UnreachableHostIsATransportFailure) {
    auto s = settings();
    // The entry sends connections for this host to port 1 of the local machine, where nothing is
    // expected to listen. It goes to the front so that it comes before the entries already present
    // for the fake world.
    s.connect_to.insert(s.connect_to.begin(), s.xbox_user_host + ":443:127.0.0.1:1");
    replace_settings(s);
    // Created after the settings are replaced, so that the client is built with the new route.
    auto client = account_http_client();
    EXPECT_EQ(xbox_game_login(*client, "c", "token", std::nullopt).error(), "Xbox Live: nie udało się połączyć.");
}

TEST_F(XboxChain, TheAccountClientHandsBackRedirectsAndRefusesPlainHttp) {
    world.route("redirect.test", "GET", "/hop", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "https://redirect.test/target");
    });
    auto client = account_http_client();
    ASSERT_TRUE(client);
    auto hop = client->get("https://redirect.test/hop");
    ASSERT_TRUE(hop) << hop.error();
    // The redirect comes back as an ordinary answer. The count below confirms that its target was
    // not requested, which matters because the sign-in code has to read the Location itself.
    EXPECT_EQ(hop->status(), 302);
    EXPECT_EQ(world.count_requests("redirect.test", "/target"), 0u);
    // Host and path are the ones that just worked over HTTPS, so the scheme is the sole difference
    // and the cause of the failure.
    EXPECT_FALSE(client->get("http://redirect.test/hop"));
}

}  // namespace
}  // namespace nolt::account
