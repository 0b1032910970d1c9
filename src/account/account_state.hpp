// The process-wide account state: at most one signed-in game session, the word
// of the last credential-store outcome, and the two account flags. Locks are
// always taken session first, vault word second.
#pragma once
#include "core/guarded.hpp"
#include "core/http.hpp"
#include "core/result.hpp"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::string_view kAccountStateUnavailable = "Stan konta jest niedostępny.";
inline constexpr std::string_view kVaultStateUnavailable = "Stan magazynu niedostępny.";
inline constexpr std::string_view kFinishSignInFirst = "Najpierw zakończ logowanie.";
inline constexpr std::string_view kNoSecureConnection = "Nie można nawiązać bezpiecznego połączenia.";
// Texts that several account operations answer.
inline constexpr std::string_view kAccountUnavailable = "Stan konta niedostępny.";
inline constexpr std::string_view kSignInAgain = "Zaloguj się ponownie.";
inline constexpr std::string_view kSignInRunning = "Logowanie już trwa.";
inline constexpr std::string_view kWaitForSignIn = "Poczekaj na zakończenie logowania.";
inline constexpr std::string_view kWaitForAccountOperation = "Poczekaj na zakończenie operacji konta.";

struct AccountSession {
    std::string access;  // game-services access token
    std::string name;    // profile name
    std::string uuid;    // profile id, 32 lower-case hex digits
    std::string xuid;    // Xbox user id, digits; may be empty
    std::string client;  // OAuth client id the session was made with
    std::optional<std::string> refresh;  // Microsoft refresh token: the session is renewable
    std::chrono::steady_clock::time_point expiry;  // expired from this instant on
    bool remembered = false;  // held in the credential store
    bool auto_restore = false;  // the stored record allows restore at start-up
};

// The checked copy of a session that game-services and launch code receive.
struct PlaySession {
    std::string access;
    std::string name;
    std::string uuid;
    std::string xuid;
    std::string client;
};

struct AccountStatus {
    bool signed_in = false;
    std::optional<std::string> name;
    bool busy = false;
    bool can_renew = false;
    bool remembered = false;
    std::string vault_state;
};

Guarded<std::optional<AccountSession>>& account_session();
// The last credential-store outcome word; "not-checked" at start.
Guarded<std::string>& vault_state();
// One account operation at a time (sign-in, sign-out, remember, forget, ...).
std::atomic<bool>& account_busy();
// Set by a cancel while an operation runs; read between network steps.
std::atomic<bool>& account_cancel();

// `account_busy` taken for the lifetime of this value and released on every
// way out of the operation, exceptions included.
class AccountBusy {
public:
    // Empty when another operation holds the flag.
    static std::optional<AccountBusy> take();
    AccountBusy(AccountBusy&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    AccountBusy(const AccountBusy&) = delete;
    AccountBusy& operator=(const AccountBusy&) = delete;
    AccountBusy& operator=(AccountBusy&&) = delete;
    ~AccountBusy() { release(); }
    void release();

private:
    AccountBusy() = default;
    bool held_ = false;
};

// The status the page polls. Drops an expired session that cannot be renewed.
Result<AccountStatus> account_status_snapshot();
nlohmann::ordered_json account_status_json(const AccountStatus& status);

// The client of every account request: no redirects followed, HTTPS only, no
// proxy, 12 s to connect and 30 s per request.
Result<http::Client> account_http_client();

// Removes the remembered entry, then the held session.
Result<void> sign_out();

#ifdef NOLT_TEST_HOOKS
// Empty session, "not-checked", both flags clear, no lock poisoned.
void reset_account_state_for_tests();
#endif

}  // namespace nolt::account
