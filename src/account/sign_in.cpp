/*
 * Runs one Microsoft sign-in as a single blocking call: a loopback listener is opened, the browser
 * is sent to an authorize address naming its port, the redirect is polled for, and the code is
 * traded for tokens that go to the Xbox login. The busy guard spans the whole run, and cancelling
 * works through a shared flag. The redirect address, scope and verifier belong to one run and have
 * to match between the authorize step and the exchange. The stored record and the held session are
 * touched only after the Xbox login has succeeded.
 */
#include "account/sign_in.hpp"

#include "account/redirect_listener.hpp"
#include "account/vault.hpp"
#include "account/xbox_login.hpp"
#include "core/digest.hpp"
#include "core/random_token.hpp"
#include "core/settings.hpp"
#include "core/url.hpp"
#include "platform/desktop_open.hpp"

#include <thread>
#include <unistd.h>

namespace nolt::account {
namespace {

constexpr std::string_view kNoClientId = "Brak zatwierdzonego identyfikatora NOLT w konfiguracji kompilacji.";
constexpr std::string_view kBadMicrosoftAddress = "Nieprawidłowy adres Microsoft.";
constexpr std::string_view kAddressRefused = "Odrzucono adres logowania.";
constexpr std::string_view kBrowserFailed = "Nie udało się otworzyć domyślnej przeglądarki.";
constexpr std::string_view kTimedOut = "Czas logowania minął. Spróbuj ponownie.";
constexpr std::string_view kAcceptFailed = "Lokalny powrót z logowania nie powiódł się.";
constexpr std::string_view kDeclined = "Logowanie odrzucone lub anulowane przez Microsoft.";
constexpr std::string_view kExchangeFailed = "Microsoft: wymiana kodu nie powiodła się.";
// A cancel or the deadline is noticed only between pauses, so this length sets how late the wait
// reacts.
constexpr auto kIdlePass = std::chrono::milliseconds(65);

// With test hooks a setting of 0 means "not set" and falls through to the 180 seconds.
std::chrono::milliseconds callback_wait() {
#ifdef NOLT_TEST_HOOKS
    if (const auto ms = settings().sign_in_wait_ms) return std::chrono::milliseconds(ms);
#endif
    return std::chrono::seconds(180);
}

std::filesystem::path browser_program() {
#ifdef NOLT_TEST_HOOKS
    if (auto program = settings().browser_program; !program.empty()) return program;
#endif
    return platform::default_desktop_opener();
}

// A stream accepted from the listener, closed on every way out.
struct Stream {
    // A negative value owns nothing and is not closed.
    int fd;
    ~Stream() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for the genuine callback; its code, or the message that ends the wait.
Result<std::string> wait_for_code(const LoopbackListener& listener, std::string_view state) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + callback_wait();
    for (;;) {
        // Tested before the deadline, so a cancel wins when both hold in the same pass.
        if (account_cancel().load()) return fail(std::string(kSignInCancelled));
        if (std::chrono::steady_clock::now() >= deadline) return fail(std::string(kTimedOut));
        const auto accepted = listener.accept_one();
        // Accepting does not block the loop: with no connection pending it sleeps and then tests
        // cancel and deadline again.
        if (accepted.result == LoopbackListener::Accept::none_pending) {
            std::this_thread::sleep_for(kIdlePass);
            continue;
        }
        if (accepted.result == LoopbackListener::Accept::failed) return fail(std::string(kAcceptFailed));
        // Owned from here on, so the `continue` below and both returns close the descriptor.
        const Stream stream{accepted.fd};
        // A peer from outside the loopback is dropped before its request is served, and the wait
        // goes on under the same deadline.
        if (!accepted.loopback_peer) continue;
        auto outcome = serve_redirect_request(stream.fd, listener.port(), state);
        if (outcome.kind == RedirectKind::declined) return fail(std::string(kDeclined));
        // An outcome that is neither a refusal nor a code ends this pass only; the next connection
        // may still bring the answer.
        if (outcome.kind == RedirectKind::code) return std::move(outcome.code);
    }
}

}  // namespace

// Both sides of a pair are encoded, while "=" and "&" are added raw: {"response_type", "code"} and
// {"state", "ab"} give response_type=code&state=ab. Each pair adds at least its "=", so an empty
// `out` marks the first pair even if its key is empty.
std::string form_text(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        out += form_encode(key) + "=" + form_encode(value);
    }
    return out;
}

// The dashes follow from the group lengths: 8, then 8+1+4 = 13, then 18 and 23, which leaves 24 to
// 35 for the last twelve digits. Both letter cases pass; surrounding braces fail the length test.
bool is_guid_text(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash_place ? c != '-' : !hex) return false;
    }
    return true;
}

// An unset id and a malformed one both come back as nullopt, so the sign-in stops before any
// listener or browser is opened.
std::optional<std::string> oauth_client_id() {
    auto id = settings().oauth_client_id;
    if (!is_guid_text(id)) return std::nullopt;
    return id;
}

// SHA-256 gives 32 bytes, or 256 bits; at 6 bits a character that takes 43 without padding. The
// server repeats this hash on the verifier sent with the code and compares it with the challenge.
std::string pkce_s256(std::string_view verifier) {
    Digest digest(DigestKind::sha256);
    digest.update(verifier);
    return base64url(digest.finish());
}

Result<void> open_login_in_browser(const std::string& url) {
    const auto parsed = parse_url(url);
    // The order matters: the parse result and the host are each tested before they are
    // dereferenced. The query is not examined here.
    if (!parsed || parsed->scheme != "https" || !parsed->host || *parsed->host != settings().microsoft_login_host ||
        parsed->pathname() != kAuthorizePath) {
        return fail(std::string(kAddressRefused));
    }
    if (!platform::open_with_desktop(url, browser_program())) return fail(std::string(kBrowserFailed));
    return {};
}

void cancel_account_operation() {
    // While nothing is running the request is dropped instead of waiting for the next operation.
    if (account_busy().load()) account_cancel().store(true);
}

Result<AccountStatus> run_sign_in(bool renew) {
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kSignInRunning));
    // Cleared only once the guard is held, so a refused second call cannot wipe a cancel meant for
    // the running one.
    account_cancel().store(false);

    auto client_id = oauth_client_id();
    if (!client_id) return fail(std::string(kNoClientId));
    NOLT_TRY(const auto client, account_http_client());
    // `offline_access` is the scope that asks for a refresh token.
    const std::string scope = renew ? "XboxLive.signin offline_access" : "XboxLive.signin";

    // Opened first because its port becomes part of the redirect address, and so that it is
    // listening before the browser can return.
    NOLT_TRY(auto listener, LoopbackListener::open());
    const std::string redirect_uri = "http://localhost:" + std::to_string(listener.port());
    // The verifier stays in this process until the exchange; the browser carries only its hash.
    const std::string verifier = random_token_b64();
    const std::string state = random_token_b64();
    const std::string challenge = pkce_s256(verifier);

    const std::string host = settings().microsoft_login_host;
    const auto authorize = parse_url("https://" + host + std::string(kAuthorizePath));
    if (!authorize) return fail(std::string(kBadMicrosoftAddress));
    const std::string authorize_url = authorize->href() + "?" +
                                      form_text({{"client_id", *client_id},
                                            {"response_type", "code"},
                                            {"response_mode", "query"},
                                            {"redirect_uri", redirect_uri},
                                            {"scope", scope},
                                            {"state", state},
                                            {"code_challenge", challenge},
                                            {"code_challenge_method", "S256"},
                                            {"prompt", "select_account"}});
    NOLT_TRY_VOID(open_login_in_browser(authorize_url));

    NOLT_TRY(const auto code, wait_for_code(listener, state));
    listener.close();
    // Catches a cancel that came after the last poll, before the code is spent.
    NOLT_TRY_VOID(check_cancelled());

    http::Request exchange;
    exchange.method = "POST";
    exchange.url = "https://" + host + std::string(kTokenPath);
    exchange.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    // `redirect_uri` has to be the very text used in the authorize address, or the code is
    // refused.
    exchange.body = form_text({{"client_id", *client_id},
                          {"grant_type", "authorization_code"},
                          {"code", code},
                          {"redirect_uri", redirect_uri},
                          {"code_verifier", verifier},
                          {"scope", scope}});
    auto answer = client.send(std::move(exchange));
    if (!answer) return fail(std::string(kExchangeFailed));
    NOLT_TRY(const auto tokens, read_service_response(*answer, "Microsoft"));
    NOLT_TRY(const auto microsoft_access, token_field(tokens, "access_token"));
    std::optional<std::string> refresh;
    if (renew) {
        // A missing refresh token is no error here: the session goes on without one.
        if (auto field = token_field(tokens, "refresh_token")) refresh = std::move(*field);
    }

    // `client_id` is moved from here and must not be read below.
    NOLT_TRY(auto session, xbox_game_login(client, std::move(*client_id), microsoft_access, std::move(refresh)));
    NOLT_TRY_VOID(check_cancelled());
    // Runs for both values of `renew`. If the old record cannot be removed, the sign-in fails and
    // the held session stays as it was.
    NOLT_TRY_VOID(vault_delete_session());
    if (renew) {
        if (!session.refresh) {
            // Has to follow the delete, which leaves the word at "not-saved".
            set_vault_state(kVaultRenewalUnavailable);
        } else {
            // Set before storing because the record includes this flag. A failed store does not
            // fail the sign-in; it only leaves `remembered` false.
            session.auto_restore = true;
            session.remembered = vault_store_session(session).has_value();
        }
    }
    {
        NOLT_TRY(auto held, account_session().lock(kAccountStateUnavailable));
        *held = std::move(session);
    }
    NOLT_TRY(auto status, account_status_snapshot());
    // The guard is still held at this point and ends with the return, so the caller is told the
    // state that follows.
    status.busy = false;
    return status;
}

}  // namespace nolt::account
