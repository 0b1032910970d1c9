/*
 * Plays a whole account sign-in as a chain of HTTP routes: the authorize page gives a code, the
 * code buys a Microsoft token, and that is exchanged in turn for a user token, an XSTS token and a
 * game token, which opens the profile. Each step records what it hands out, and the next accepts
 * only what is on record. The handlers and the methods a test calls share one state behind one
 * mutex. A failed check is noted with its reason, and tests can switch single answers to a
 * refusal, a replaced body or a missing token.
 */
#include "fakeworld/account_world.hpp"

#include "core/digest.hpp"
#include "core/random_token.hpp"
#include "core/url.hpp"

#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace nolt::fakeworld {

// Everything the handlers and the test share. The helpers below take no lock themselves: the
// caller must already hold the mutex, which is not recursive, so locking again inside them would
// deadlock.
struct AccountWorld::State {
    std::string client_id;
    Settings hosts;  // default host names: the fake answers where the real services live
    mutable std::mutex mutex;
    bool decline = false;
    bool omit_refresh = false;
    int refresh_status = 0;
    nlohmann::json profile_skins = nlohmann::json::array();
    // Bodies sent in place of the normal answer. A step without an entry answers as usual.
    std::map<AccountStep, std::string> replacements;
    std::optional<AuthorizeRequest> authorize;
    std::vector<std::pair<std::string, std::string>> token_form;
    // What the authorize page was asked when it gave out the code, kept so that the token request
    // can be compared with it.
    struct PendingCode {
        std::string redirect_uri;
        std::string challenge;
        std::string scope;
    };
    std::map<std::string, PendingCode> codes;  // unused codes
    // One set per kind of token, so a token shown to the wrong service is not found there. Revoked
    // tokens stay in the refresh set too, and the token endpoint looks at both.
    std::set<std::string> microsoft_access, refresh_tokens, revoked, user_tokens, xsts_tokens, game_tokens;
    std::vector<std::string> issued;
    std::vector<std::string> refused;
    int counter = 0;

    // The counter runs across all kinds, so a first sign-in gives fake-code-1-… and then
    // fake-ms-access-2-…, each with a random tail. Issuing only lists the token; the caller must
    // add it to the set of its kind, or no service will accept it.
    std::string issue(const std::string& kind) {
        auto token = "fake-" + kind + "-" + std::to_string(++counter) + "-" + random_token_b64();
        issued.push_back(token);
        return token;
    }

    // Returns nothing, so a handler can end with "return state->refuse(...)" in one statement. The
    // reason goes both to the client and to the list a test reads.
    void refuse(httplib::Response& res, int status, const std::string& why) {
        refused.push_back(why);
        res.status = status;
        res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
    }

    // A replacement is sent byte for byte without being parsed, so a test can also serve broken
    // JSON. Callers have already issued and recorded their tokens by this point, whichever body
    // goes out.
    void answer(httplib::Response& res, AccountStep step, const nlohmann::json& normal) {
        const auto replaced = replacements.find(step);
        res.set_content(replaced != replacements.end() ? replaced->second : normal.dump(), "application/json");
    }
};

// Keeps order and repeated keys, which a map would lose; the token endpoint needs the repeats to
// refuse them.
std::vector<std::pair<std::string, std::string>> decode_form(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto decode = [](std::string piece) {
        for (char& c : piece) {
            // Plus signs must become spaces before percent decoding. "a%2Bb+c" turns into "a%2Bb
            // c" and then "a+b c"; the other way round the encoded plus would be lost.
            if (c == '+') c = ' ';
        }
        return percent_decode(piece);
    };
    std::size_t start = 0;
    // For "a=1&&b" the pieces are "a=1", an empty one that is skipped, and "b". The last piece
    // ends at the text's size, 6, so the start moves to 7 and the loop stops.
    while (start <= text.size()) {
        auto end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const auto pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            // Splits at the first '=', so "k=a=b" gives the value "a=b". A piece without one is a
            // key with an empty value; the test for npos is needed because npos + 1 wraps to 0 and
            // would repeat the key as its value.
            pairs.emplace_back(decode(pair.substr(0, equals)), equals == std::string::npos ? "" : decode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

namespace {

// The body must be exactly what a compact, byte-sorted writer makes of itself.
std::optional<nlohmann::json> sorted_compact_body(const std::string& body) {
    // Parses without exceptions, then writes the value back with its keys sorted and no spaces.
    // {"b":1,"a":2} comes back as {"a":2,"b":1} and is refused; so is a doubled key, of which only
    // one survives parsing.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || parsed.dump() != body) return std::nullopt;
    return parsed;
}

// A missing field or one of another type reads as empty text, so a malformed body ends in a
// refusal and not in an exception inside the handler.
std::string text_at(const nlohmann::json& value, const nlohmann::json::json_pointer& at) {
    return value.contains(at) && value[at].is_string() ? value[at].get<std::string>() : std::string();
}

// A parameter sent twice counts as missing, so a doubled client id or state is refused and neither
// copy is picked.
std::string param(const httplib::Request& req, const char* key) {
    return req.get_param_value_count(key) == 1 ? req.get_param_value(key) : std::string();
}

}  // namespace

// Registers six routes. Each handler holds its own shared pointer to the state, so the state lives
// on while the world still has the routes, even after this object is gone.
AccountWorld::AccountWorld(FakeWorld& world, std::string client_id) : state_(std::make_shared<State>()) {
    state_->client_id = std::move(client_id);
    const auto& h = state_->hosts;
    auto state = state_;

    world.route(h.microsoft_login_host, "GET", "/consumers/oauth2/v2.0/authorize", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        // Filled by position, so the order must match the struct's fields. The last one receives
        // the whole request target, path included.
        AuthorizeRequest seen{param(req, "client_id"), param(req, "response_type"), param(req, "response_mode"),
                              param(req, "redirect_uri"), param(req, "scope"), param(req, "state"),
                              param(req, "code_challenge"), param(req, "code_challenge_method"), param(req, "prompt"), req.target};
        // Stored before the checks, so a test can also look at a request that was refused.
        state->authorize = seen;
        if (seen.client_id != state->client_id) return state->refuse(res, 400, "authorize: unknown client id");
        if (seen.response_type != "code" || seen.response_mode != "query") return state->refuse(res, 400, "authorize: response type");
        // A SHA-256 hash has 32 bytes, which is 43 characters in base64url without padding.
        if (seen.code_challenge_method != "S256" || seen.code_challenge.size() != 43) return state->refuse(res, 400, "authorize: challenge");
        if (!seen.redirect_uri.starts_with("http://localhost:")) return state->refuse(res, 400, "authorize: redirect uri");
        if (seen.state.empty()) return state->refuse(res, 400, "authorize: state");
        if (seen.scope != "XboxLive.signin" && seen.scope != "XboxLive.signin offline_access") return state->refuse(res, 400, "authorize: scope");
        std::string location = seen.redirect_uri + "?";
        // Declining comes after the checks, so a faulty request is still refused. The state value
        // is sent back as with a code, but no code is issued.
        if (state->decline) {
            location += "error=access_denied&error_description=The+user+declined&state=" + form_encode(seen.state);
        } else {
            const auto code = state->issue("code");
            // Ties the code to this request's address, challenge and scope; the token endpoint
            // demands the same three again.
            state->codes[code] = {seen.redirect_uri, seen.code_challenge, seen.scope};
            location += "code=" + form_encode(code) + "&state=" + form_encode(seen.state);
        }
        res.status = 302;
        res.set_header("Location", location);
    });

    world.route(h.microsoft_login_host, "POST", "/consumers/oauth2/v2.0/token", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        const auto pairs = decode_form(req.body);
        // Kept as received, before any check, so repeated or wrong fields stay visible to a test.
        state->token_form = pairs;
        std::map<std::string, std::string> form;
        for (const auto& [key, value] : pairs) {
            // The insert reports false for a key already present, which is how a repeated field is
            // caught.
            if (!form.emplace(key, value).second) return state->refuse(res, 400, "token: doubled " + key);
        }
        if (!req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) return state->refuse(res, 400, "token: content type");
        // Looking up an absent field yields an empty string, so a missing value fails these
        // comparisons like a wrong one.
        if (form["client_id"] != state->client_id) return state->refuse(res, 400, "token: unknown client id");
        std::string scope;
        if (form["grant_type"] == "authorization_code") {
            const auto pending = state->codes.find(form["code"]);
            if (pending == state->codes.end()) return state->refuse(res, 400, "token: unknown or used code");
            // A copy, because the entry is erased on the next line and a reference to it would
            // dangle.
            const auto expected = pending->second;
            state->codes.erase(pending);  // one use, whatever follows
            if (form["redirect_uri"] != expected.redirect_uri) return state->refuse(res, 400, "token: redirect uri differs");
            Digest digest(DigestKind::sha256);
            digest.update(form["code_verifier"]);
            // Hashes the verifier now sent and compares it with the challenge from the authorize
            // page. The code is already spent, so trying again with the right verifier gets
            // "unknown or used code".
            if (base64url(digest.finish()) != expected.challenge) return state->refuse(res, 400, "token: verifier does not match");
            if (form["scope"] != expected.scope) return state->refuse(res, 400, "token: scope differs");
            scope = expected.scope;
        } else if (form["grant_type"] == "refresh_token") {
            // Comes before the token is looked up, so even a valid refresh token gets this status.
            // The authorization code grant is not affected.
            if (state->refresh_status != 0) return state->refuse(res, state->refresh_status, "token: refresh answered " + std::to_string(state->refresh_status));
            const auto& refresh = form["refresh_token"];
            // A refresh token is not used up: the old one stays accepted next to the new one until
            // it is revoked.
            if (!state->refresh_tokens.contains(refresh) || state->revoked.contains(refresh)) return state->refuse(res, 400, "token: invalid_grant");
            if (form["scope"] != "XboxLive.signin offline_access") return state->refuse(res, 400, "token: refresh scope");
            scope = form["scope"];
        } else {
            return state->refuse(res, 400, "token: grant type");
        }
        nlohmann::json answer = {{"token_type", "Bearer"}, {"scope", scope}, {"expires_in", 3600}, {"ext_expires_in", 3600}};
        const auto access = state->issue("ms-access");
        state->microsoft_access.insert(access);
        answer["access_token"] = access;
        // Only the scope with offline_access earns a refresh token. A plain XboxLive.signin
        // request gets an access token alone.
        if (scope.find("offline_access") != std::string::npos && !state->omit_refresh) {
            const auto refresh = state->issue("ms-refresh");
            state->refresh_tokens.insert(refresh);
            answer["refresh_token"] = refresh;
        }
        state->answer(res, AccountStep::token, answer);
    });

    // Capturing h by value copies the host names, although h itself is a reference into the state.
    world.route(h.xbox_user_host, "POST", "/user/authenticate", [state, h](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        const auto body = sorted_compact_body(req.body);
        if (!body) return state->refuse(res, 400, "user token: body not compact and sorted");
        using P = nlohmann::json::json_pointer;
        const auto ticket = text_at(*body, P("/Properties/RpsTicket"));
        // The ticket is "d=" followed by the Microsoft access token; the two characters are cut
        // off before the lookup.
        if (!ticket.starts_with("d=") || !state->microsoft_access.contains(ticket.substr(2))) return state->refuse(res, 401, "user token: ticket");
        if (text_at(*body, P("/Properties/AuthMethod")) != "RPS" || text_at(*body, P("/Properties/SiteName")) != h.xbox_user_host ||
            text_at(*body, P("/RelyingParty")) != "http://" + h.xbox_auth_host || text_at(*body, P("/TokenType")) != "JWT") {
            return state->refuse(res, 400, "user token: fields");
        }
        // The user hash in this answer must stay the same as the one in the XSTS answer and in the
        // game login's prefix, or the chain breaks there.
        const auto token = state->issue("xbl-user");
        state->user_tokens.insert(token);
        state->answer(res, AccountStep::user_token,
                      {{"IssueInstant", "2026-12-31T05:00:00.0000000Z"}, {"Token", token}, {"DisplayClaims", {{"xui", {{{"uhs", "4217389056"}}}}}}});
    });

    world.route(h.xbox_xsts_host, "POST", "/xsts/authorize", [state, h](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        const auto body = sorted_compact_body(req.body);
        if (!body) return state->refuse(res, 400, "xsts: body not compact and sorted");
        using P = nlohmann::json::json_pointer;
        // A body without the list gives a null value, which fails the array test below and is
        // refused with 401.
        const auto tokens = body->contains(P("/Properties/UserTokens")) ? (*body)[P("/Properties/UserTokens")] : nlohmann::json();
        if (!tokens.is_array() || tokens.size() != 1 || !tokens[0].is_string() || !state->user_tokens.contains(tokens[0].get<std::string>())) {
            return state->refuse(res, 401, "xsts: user token");
        }
        // This relying party ends in a slash, unlike the one in the user token request, and is
        // compared exactly.
        if (text_at(*body, P("/Properties/SandboxId")) != "RETAIL" || text_at(*body, P("/RelyingParty")) != "rp://" + h.minecraft_services_host + "/" ||
            text_at(*body, P("/TokenType")) != "JWT") {
            return state->refuse(res, 400, "xsts: fields");
        }
        const auto token = state->issue("xsts");
        state->xsts_tokens.insert(token);
        state->answer(res, AccountStep::xsts, {{"Token", token}, {"DisplayClaims", {{"xui", {{{"uhs", "4217389056"}, {"xid", kXuid}}}}}}});
    });

    world.route(h.minecraft_services_host, "POST", "/authentication/login_with_xbox", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        const auto body = sorted_compact_body(req.body);
        // A body that isn't compact and sorted leaves the identity empty, so here it is refused
        // with 401, not the 400 of the Xbox steps.
        const std::string identity = body ? text_at(*body, nlohmann::json::json_pointer("/identityToken")) : "";
        const std::string prefix = "XBL3.0 x=4217389056;";
        if (!identity.starts_with(prefix) || !state->xsts_tokens.contains(identity.substr(prefix.size()))) {
            return state->refuse(res, 401, "game login: identity token");
        }
        const auto token = state->issue("mc-access");
        state->game_tokens.insert(token);
        // A replaced answer's token is one the profile then accepts.
        if (const auto replaced = state->replacements.find(AccountStep::game_login); replaced != state->replacements.end()) {
            // A replacement that isn't JSON or has no access_token adds nothing. A token taken
            // from one is accepted by the profile but not listed among the issued tokens.
            const auto body_json = nlohmann::json::parse(replaced->second, nullptr, false);
            const auto access = text_at(body_json, nlohmann::json::json_pointer("/access_token"));
            if (!access.empty()) state->game_tokens.insert(access);
        }
        state->answer(res, AccountStep::game_login,
                      {{"username", "c4b1a6e2-0000-4000-8000-000000000001"}, {"roles", nlohmann::json::array()}, {"access_token", token},
                       {"token_type", "Bearer"}, {"expires_in", 86400}});
    });

    world.route(h.minecraft_services_host, "GET", "/minecraft/profile", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex);
        const auto authorization = req.get_header_value("Authorization");
        // Seven characters of "Bearer " are cut off before the lookup; the prefix must match in
        // letter case.
        if (!authorization.starts_with("Bearer ") || !state->game_tokens.contains(authorization.substr(7))) {
            return state->refuse(res, 401, "profile: bearer token");
        }
        state->answer(res, AccountStep::profile,
                      {{"id", kProfileId}, {"name", kProfileName}, {"skins", state->profile_skins}, {"capes", nlohmann::json::array()}});
    });
}

AccountWorld::~AccountWorld() = default;

// Like the other setters, it takes the lock the handlers hold for a whole request, so a change
// applies from the next request and never halfway through one.
void AccountWorld::decline_authorize(bool decline) {
    std::lock_guard lock(state_->mutex);
    state_->decline = decline;
}

void AccountWorld::omit_refresh_token(bool omit) {
    std::lock_guard lock(state_->mutex);
    state_->omit_refresh = omit;
}

void AccountWorld::replace_answer(AccountStep step, std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->replacements[step] = std::move(body);
}

// Only the bodies go. A game token accepted through a replaced login answer stays accepted.
void AccountWorld::clear_replacements() {
    std::lock_guard lock(state_->mutex);
    state_->replacements.clear();
}

// Covers the refresh tokens handed out up to now; one issued afterwards works again.
void AccountWorld::revoke_refresh_tokens() {
    std::lock_guard lock(state_->mutex);
    state_->revoked.insert(state_->refresh_tokens.begin(), state_->refresh_tokens.end());
}

void AccountWorld::answer_refresh_with(int status) {
    std::lock_guard lock(state_->mutex);
    state_->refresh_status = status;
}

// Recorded like a token from a real exchange, so it shows up in the issued list and can be revoked
// with the others.
std::string AccountWorld::issue_refresh_token() {
    std::lock_guard lock(state_->mutex);
    auto token = state_->issue("ms-refresh");
    state_->refresh_tokens.insert(token);
    return token;
}

std::string AccountWorld::issue_game_token() {
    std::lock_guard lock(state_->mutex);
    auto token = state_->issue("mc-access");
    state_->game_tokens.insert(token);
    return token;
}

// Asks the same set the profile route uses, without sending a request or adding a refusal.
bool AccountWorld::accepts_game_token(const std::string& token) const {
    std::lock_guard lock(state_->mutex);
    return state_->game_tokens.contains(token);
}

void AccountWorld::set_profile_skins(nlohmann::json skins) {
    std::lock_guard lock(state_->mutex);
    state_->profile_skins = std::move(skins);
}

// Answers a copy made under the lock, or nothing while the authorize page has not been asked.
std::optional<AuthorizeRequest> AccountWorld::last_authorize() const {
    std::lock_guard lock(state_->mutex);
    return state_->authorize;
}

std::vector<std::pair<std::string, std::string>> AccountWorld::last_token_form() const {
    std::lock_guard lock(state_->mutex);
    return state_->token_form;
}

// Authorization codes are in the list too, in the order of issue, as are tokens a test asked for
// directly.
std::vector<std::string> AccountWorld::issued_tokens() const {
    std::lock_guard lock(state_->mutex);
    return state_->issued;
}

std::vector<std::string> AccountWorld::refusals() const {
    std::lock_guard lock(state_->mutex);
    return state_->refused;
}

}  // namespace nolt::fakeworld
