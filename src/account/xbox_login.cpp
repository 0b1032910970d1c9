/*
 * Signs in to the game services through a chain of HTTPS calls in which each step needs a value
 * from an earlier answer. xbox_game_login runs the chain, the body builders shape its first two
 * requests, and post_json and get_with_bearer send them and pass each reply to
 * read_service_response. A failure at any step ends the chain at once with an error text. The
 * shared cancel flag is looked at between steps, and the session is filled in only after the last
 * one.
 */
#include "account/xbox_login.hpp"

#include "core/settings.hpp"
#include "core/text.hpp"

namespace nolt::account {
namespace {

constexpr std::string_view kCannotPrepare = "Nie można przygotować żądania.";

std::string labelled(std::string_view pattern, std::string_view label) { return fill_template(pattern, {label}); }

}  // namespace

Result<nlohmann::json> read_service_response(http::Response& response, std::string_view label) {
    const ServiceAnswer answer{response.status(), response.announced_length()};
    // The status and announced length are judged first, so an answer refused on those alone is
    // never read.
    NOLT_TRY_VOID(judge_service_head(answer, label));
    const std::string too_large = too_large_text(label);
    auto body = response.read_all(kServiceAnswerLimit, too_large);
    // An error equal to the text handed to read_all goes out unchanged as the size failure; any
    // other read error is replaced by a labelled text.
    if (!body) return fail(body.error() == too_large ? too_large : labelled("{}: odczyt odpowiedzi nie powiódł się.", label));
    return judge_service_answer(answer, *body, label);
}

std::string game_services_url(std::string_view path) { return "https://" + settings().minecraft_services_host + std::string(path); }

Result<void> check_cancelled() {
    if (account_cancel().load()) return fail(std::string(kSignInCancelled));
    return {};
}

Result<nlohmann::json> post_json(const http::Client& client, const std::string& url, const nlohmann::json& value, std::string_view label) {
    // Looked at before the request is built, so a cancel between two steps keeps the next POST
    // from being sent.
    NOLT_TRY_VOID(check_cancelled());
    http::Request request;
    request.method = "POST";
    request.url = url;
    // dump throws on text that is not valid UTF-8; the catch turns that into an ordinary error.
    try {
        request.body = value.dump();
    } catch (const nlohmann::json::exception&) {
        return fail(std::string(kCannotPrepare));
    }
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    auto response = client.send(std::move(request));
    if (!response) return fail(labelled("{}: nie udało się połączyć.", label));
    return read_service_response(*response, label);
}

// Unlike post_json this does not look at the cancel flag, so the caller has to do it around the
// call.
Result<nlohmann::json> get_with_bearer(const http::Client& client, std::string_view path, const std::string& access, std::string_view label) {
    http::Request request;
    request.url = game_services_url(path);
    request.headers = {{"Authorization", "Bearer " + access}, {"Accept", "application/json"}};
    auto response = client.send(std::move(request));
    if (!response) return fail(labelled("{}: nie udało się połączyć.", label));
    return read_service_response(*response, label);
}

Result<std::pair<std::string, std::string>> fetch_game_profile(const http::Client& client, const std::string& access) {
    NOLT_TRY(const auto answer, get_with_bearer(client, "/minecraft/profile", access, "Profil Minecraft"));
    return parse_game_profile(answer);
}

nlohmann::json user_token_body(std::string_view microsoft_access) {
    const auto s = settings();
    nlohmann::json body;
    // A token abc goes out as d=abc.
    body["Properties"] = {{"AuthMethod", "RPS"}, {"SiteName", s.xbox_user_host}, {"RpsTicket", "d=" + std::string(microsoft_access)}};
    body["RelyingParty"] = "http://" + s.xbox_auth_host;
    body["TokenType"] = "JWT";
    return body;
}

nlohmann::json xsts_body(std::string_view user_token) {
    nlohmann::json body;
    // The explicit array keeps the one token inside a list; braces round a single string could be
    // taken for the string itself.
    body["Properties"] = {{"SandboxId", "RETAIL"}, {"UserTokens", nlohmann::json::array({std::string(user_token)})}};
    body["RelyingParty"] = "rp://" + settings().minecraft_services_host + "/";
    body["TokenType"] = "JWT";
    return body;
}

Result<AccountSession> xbox_game_login(const http::Client& client, std::string client_id, const std::string& microsoft_access,
                                       std::optional<std::string> refresh) {
    const auto s = settings();
    NOLT_TRY(const auto user_answer,
             post_json(client, "https://" + s.xbox_user_host + "/user/authenticate", user_token_body(microsoft_access), "Xbox Live"));
    NOLT_TRY(const auto user_token, token_field(user_answer, "Token"));

    NOLT_TRY(const auto xsts_answer,
             post_json(client, "https://" + s.xbox_xsts_host + "/xsts/authorize", xsts_body(user_token), "Xbox XSTS"));
    NOLT_TRY(auto identity, xsts_identity(xsts_answer));
    NOLT_TRY(const auto xsts_token, token_field(xsts_answer, "Token"));

    // With 12 as the first half of the identity and abc as the XSTS token, this sends "XBL3.0
    // x=12;abc".
    const nlohmann::json login_body = {{"identityToken", "XBL3.0 x=" + identity.first + ";" + xsts_token}};
    NOLT_TRY(const auto login_answer, post_json(client, game_services_url("/authentication/login_with_xbox"), login_body, "Minecraft Services"));
    NOLT_TRY(auto access, token_field(login_answer, "access_token"));
    NOLT_TRY(const auto lifetime, session_lifetime(login_answer));
    // The expiry is set 60 seconds early: a lifetime of 3600 ends 3540 seconds from now. The
    // steady clock keeps wall-clock changes from moving it.
    const auto expiry = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime) - std::chrono::seconds(60);

    NOLT_TRY_VOID(check_cancelled());
    NOLT_TRY(auto profile, fetch_game_profile(client, access));
    // A cancel that came during the profile request still drops the result here.
    NOLT_TRY_VOID(check_cancelled());

    AccountSession session;
    session.access = std::move(access);
    session.name = std::move(profile.first);
    session.uuid = std::move(profile.second);
    session.xuid = std::move(identity.second);
    session.client = std::move(client_id);
    session.refresh = std::move(refresh);
    session.expiry = expiry;
    return session;
}

}  // namespace nolt::account
