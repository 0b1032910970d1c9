#include "account/renewal.hpp"

#include "account/sign_in.hpp"
#include "account/vault.hpp"
#include "account/xbox_login.hpp"
#include "core/settings.hpp"

namespace nolt::account {
namespace {

constexpr std::string_view kRefreshLabel = "Odnowienie Microsoft";
constexpr std::string_view kNotRenewable = "Sesja wygasła. Zaloguj się ponownie.";
constexpr std::string_view kAccountChanged = "Konto uległo zmianie.";
constexpr std::string_view kRefreshNotSent = "Microsoft: nie udało się odnowić sesji.";
constexpr std::string_view kRefreshRefused = "Microsoft odrzucił odnowienie. Zaloguj się ponownie przez przeglądarkę.";
constexpr std::string_view kOtherAccount = "Odnowiona sesja należy do innego konta.";
constexpr std::string_view kNoSession = "Zaloguj się ponownie na konto Microsoft.";
constexpr std::string_view kNeedsRenewal = "Sesja wymaga odnowienia przy uruchomieniu gry.";
constexpr std::string_view kProfileChanged = "Profil konta uległ zmianie. Zaloguj się ponownie.";

}  // namespace

bool is_hex_id32(const std::optional<std::string_view>& text) {
    if (!text || text->size() != 32) return false;
    for (const char c : *text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

Result<AccountSession> refresh_microsoft_token(const std::string& client_id, const std::string& refresh, const std::string& expected_id) {
    const auto built = oauth_client_id();
    if (!built || *built != client_id) return fail(std::string(kAppIdChanged));
    NOLT_TRY_VOID(check_cancelled());
    NOLT_TRY(const auto client, account_http_client());

    http::Request request;
    request.method = "POST";
    request.url = "https://" + settings().microsoft_login_host + std::string(kTokenPath);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = form_text(
        {{"client_id", client_id}, {"grant_type", "refresh_token"}, {"refresh_token", refresh}, {"scope", "XboxLive.signin offline_access"}});
    auto response = client.send(std::move(request));
    if (!response) return fail(std::string(kRefreshNotSent));
    const int status = response->status();
    if (status == 400 || status == 401 || status == 403) return fail(std::string(kRefreshRefused));
    NOLT_TRY(const auto answer, read_service_response(*response, kRefreshLabel));

    // Without a new refresh token the old one stays in use.
    std::string next_refresh = refresh;
    if (answer.is_object() && answer.contains("refresh_token")) {
        NOLT_TRY(next_refresh, token_field(answer, "refresh_token"));
    }
    NOLT_TRY(const auto microsoft_access, token_field(answer, "access_token"));
    NOLT_TRY(auto session, xbox_game_login(client, client_id, microsoft_access, std::move(next_refresh)));
    if (session.uuid != expected_id) return fail(std::string(kOtherAccount));
    return session;
}

Result<AccountSession> renew_session(const AccountSession& copy) {
    if (!copy.refresh) return fail(std::string(kNotRenewable));
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kWaitForAccountOperation));
    account_cancel().store(false);
    {
        NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
        if (!*held || (*held)->access != copy.access) return fail(std::string(kAccountChanged));
    }
    NOLT_TRY(auto renewed, refresh_microsoft_token(copy.client, *copy.refresh, copy.uuid));
    NOLT_TRY_VOID(check_cancelled());
    if (copy.remembered) {
        renewed.auto_restore = copy.auto_restore;
        // A failed store shows in the vault word; the renewal still stands.
        renewed.remembered = vault_store_session(renewed).has_value();
    }
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    *held = renewed;
    return renewed;
}

Result<AccountStatus> renew_held_session() {
    AccountSession copy;
    {
        NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
        if (!*held) return fail(std::string(kSignInAgain));
        copy = **held;
    }
    NOLT_TRY_VOID(renew_session(copy));
    return account_status_snapshot();
}

Result<PlaySession> usable_session(bool allow_renew) {
    if (account_busy().load()) return fail(std::string(kWaitForSignIn));
    AccountSession copy;
    {
        NOLT_TRY(auto held, account_session().lock(kAccountStateUnavailable));
        if (!*held) return fail(std::string(kNoSession));
        copy = **held;
    }
    if (copy.expiry <= std::chrono::steady_clock::now() + kRenewalMargin) {
        if (!allow_renew) return fail(std::string(kNeedsRenewal));
        NOLT_TRY(copy, renew_session(copy));
    }
    NOLT_TRY(const auto client, account_http_client());
    NOLT_TRY(const auto profile, fetch_game_profile(client, copy.access));
    // The lock was free during the request: the held session may have moved on.
    bool still_held = false;
    {
        NOLT_TRY(auto held, account_session().lock(kAccountStateUnavailable));
        still_held = *held && (*held)->access == copy.access && std::chrono::steady_clock::now() < (*held)->expiry;
    }
    if (!still_held || profile.first != copy.name || profile.second != copy.uuid) return fail(std::string(kProfileChanged));
    return PlaySession{std::move(copy.access), profile.first, profile.second, std::move(copy.xuid), std::move(copy.client)};
}

}  // namespace nolt::account
