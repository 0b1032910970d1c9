/*
 * Keeps the session, the vault word and the two flags as function-level statics, so every account
 * operation in the process shares one copy. An operation claims the busy flag through
 * `AccountBusy::take`, works on the guarded records and gives the flag back when its value is
 * destroyed. The status snapshot takes no claim: it reads the flag and both records, and can run
 * during an operation.
 */
#include "account/account_state.hpp"

#include "account/vault.hpp"
#include "game_launch/game_state.hpp"

namespace nolt::account {

// Allocated once and never deleted, so the reference stays valid even for code that runs during
// static destruction at exit.
Guarded<std::optional<AccountSession>>& account_session() {
    static auto* record = new Guarded<std::optional<AccountSession>>();
    return *record;
}

Guarded<std::string>& vault_state() {
    static auto* record = new Guarded<std::string>(std::string(kVaultNotChecked));
    return *record;
}

std::atomic<bool>& account_busy() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& account_cancel() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::optional<AccountBusy> AccountBusy::take() {
    bool expected = false;
    // Test and set are one atomic step: of two threads that both see false, one gets the claim and
    // the other gets nullopt.
    if (!account_busy().compare_exchange_strong(expected, true)) return std::nullopt;
    AccountBusy busy;
    busy.held_ = true;
    return busy;
}

void AccountBusy::release() {
    // The exchange makes a second release, or the destructor of a moved-from value, do nothing.
    // Otherwise it could clear a flag that another operation has taken since.
    if (std::exchange(held_, false)) account_busy().store(false);
}

Result<AccountStatus> account_status_snapshot() {
    NOLT_TRY(auto session, account_session().lock(kAccountStateUnavailable));
    const auto now = std::chrono::steady_clock::now();
    auto& held = *session;
    // An expired session with a refresh token stays, and is reported as signed out but renewable.
    if (held && held->expiry <= now && !held->refresh) held.reset();

    AccountStatus status;
    if (held) {
        status.signed_in = now < held->expiry;
        status.name = held->name;
        status.can_renew = held->refresh.has_value();
        status.remembered = held->remembered;
    }
    status.busy = account_busy().load();
    // The session lock is still held here, which follows the fixed order of session first, vault
    // word second.
    NOLT_TRY(auto word, vault_state().lock(kVaultStateUnavailable));
    status.vault_state = *word;
    return status;
}

nlohmann::ordered_json account_status_json(const AccountStatus& status) {
    return nlohmann::ordered_json{{"signedIn", status.signed_in},
                                  {"name", status.name ? nlohmann::ordered_json(*status.name) : nlohmann::ordered_json(nullptr)},
                                  {"busy", status.busy},
                                  {"canRenew", status.can_renew},
                                  {"remembered", status.remembered},
                                  {"vaultState", status.vault_state}};
}

Result<http::Client> account_http_client() {
    http::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(12);
    config.total_timeout = std::chrono::seconds(30);
    config.proxy_from_environment = false;
    config.https_only = true;
    config.max_redirects = 0;
    auto client = http::Client::create(std::move(config));
    if (!client) return fail(std::string(kNoSecureConnection));
    return client;
}

Result<void> sign_out() {
    if (game_launch::is_game_busy()) return fail(std::string(game_launch::kCloseGameFirst));
    auto busy = AccountBusy::take();
    // Held until return, so no other operation can claim the flag between deleting the entry and
    // resetting the session.
    if (!busy) return fail(std::string(kFinishSignInFirst));
    // The entry goes first: the session is dropped only once the store confirms.
    NOLT_TRY_VOID(vault_delete_session());
    NOLT_TRY(auto session, account_session().lock(kAccountStateUnavailable));
    session->reset();
    return {};
}

#ifdef NOLT_TEST_HOOKS
void reset_account_state_for_tests() {
    account_session().set_poisoned_for_tests(false);
    vault_state().set_poisoned_for_tests(false);
    // A record whose lock fails is skipped without an error, so the poison marks are cleared
    // first.
    if (auto session = account_session().lock(kAccountStateUnavailable)) (*session)->reset();
    if (auto word = vault_state().lock(kVaultStateUnavailable)) **word = std::string(kVaultNotChecked);
    account_busy().store(false);
    account_cancel().store(false);
}
#endif

}  // namespace nolt::account
