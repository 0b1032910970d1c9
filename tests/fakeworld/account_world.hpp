// Microsoft's sign-in (the authorize page and the token endpoint), Xbox Live
// user authentication, XSTS and the game services, played by the fake world.
// Each service checks what the real one checks: the authorize page the
// client id, the S256 challenge and the redirect address; the token endpoint
// a one-use code, the byte-equal redirect address and the verifier against
// the challenge; the Xbox hosts compact, byte-sorted bodies carrying the
// tokens they issued; the game services their own tokens. Every token it
// hands out starts with "fake-" and is listed by `issued_tokens`.
#pragma once
#include "fakeworld/fake_world.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

// What the authorize page was last asked.
struct AuthorizeRequest {
    std::string client_id;
    std::string response_type;
    std::string response_mode;
    std::string redirect_uri;
    std::string scope;
    std::string state;
    std::string code_challenge;
    std::string code_challenge_method;
    std::string prompt;
    std::string raw_query;
};

// The services whose answer a test can replace.
enum class AccountStep { token, user_token, xsts, game_login, profile };

class AccountWorld {
public:
    AccountWorld(FakeWorld& world, std::string client_id);
    ~AccountWorld();

    static constexpr const char* kClientId = "8d3c6b2a-51f0-4e7c-9a1d-3b5e6f708192";
    static constexpr const char* kProfileName = "Nolt_Player";
    static constexpr const char* kProfileId = "6f2a9c41d8e34b7a95c0e1f2a3b4c5d6";
    static constexpr const char* kXuid = "2535428190123456";

    // The authorize page answers with error=access_denied instead of a code.
    void decline_authorize(bool decline);
    // The token endpoint leaves out the refresh token even when asked.
    void omit_refresh_token(bool omit);
    // Replaces the JSON body of a step's successful answer (checks still run).
    void replace_answer(AccountStep step, std::string body);
    void clear_replacements();
    // Refresh tokens that the token endpoint then refuses.
    void revoke_refresh_tokens();
    // The refresh grant answers `status` (0: as usual) with an error body.
    void answer_refresh_with(int status);
    // Tokens the world then accepts, as if an earlier sign-in had handed them out.
    std::string issue_refresh_token();
    std::string issue_game_token();
    bool accepts_game_token(const std::string& token) const;
    // The `skins` array of the profile answer (empty at first).
    void set_profile_skins(nlohmann::json skins);

    std::optional<AuthorizeRequest> last_authorize() const;
    // Form pairs of the last token request, in the order sent.
    std::vector<std::pair<std::string, std::string>> last_token_form() const;
    // Every token and code handed out so far.
    std::vector<std::string> issued_tokens() const;
    // Requests a service refused, with the reason (empty: none refused).
    std::vector<std::string> refusals() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Pairs of an application/x-www-form-urlencoded text, in order.
std::vector<std::pair<std::string, std::string>> decode_form(const std::string& text);

}  // namespace nolt::fakeworld
