#include "account/restore.hpp"

#include "account/renewal.hpp"
#include "account/sign_in.hpp"
#include "account/stored_record.hpp"
#include "account/vault.hpp"
#include "account/xbox_login.hpp"

namespace nolt::account {
namespace {

constexpr std::string_view kSignOutFirst = "Najpierw wyloguj bieżące konto.";
constexpr std::string_view kNothingStored = "Brak zapisanej sesji Windows.";
constexpr std::string_view kUnreadable = "Nie można odczytać magazynu Windows.";
constexpr std::string_view kInvalidRecord = "Nieprawidłowa zapisana sesja.";
constexpr std::string_view kNoAppId = "Brak zatwierdzonego AppID.";
constexpr std::string_view kExpiredOrForeign = "Sesja wygasła lub konfiguracja uległa zmianie. Zaloguj się ponownie.";
constexpr std::string_view kProfileMismatch = "Zapisany profil nie jest zgodny z kontem.";
constexpr std::uint64_t kLongestStoredLife = 86400;

// The answer of a restore: the status with `busy` false, since the flag is
// still held here and is released on the way out.
Result<AccountStatus> restore_answer() {
    NOLT_TRY(auto status, account_status_snapshot());
    status.busy = false;
    return status;
}

Result<void> hold_session(AccountSession session) {
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    *held = std::move(session);
    return {};
}

Result<AccountStatus> restore_session_form(const StoredRecord& record, const std::string& client_id) {
    NOLT_TRY(const auto now, unix_now_seconds());
    const bool in_window = record.until > now + 60 && record.until <= now + kLongestStoredLife;
    if (record.client != client_id || !in_window) {
        NOLT_TRY_VOID(vault_delete_session());
        return fail(std::string(kExpiredOrForeign));
    }
    const auto expiry = std::chrono::steady_clock::now() + std::chrono::seconds(record.until - now);
    NOLT_TRY(auto access, token_field(record.document, "access"));
    NOLT_TRY(const auto client, account_http_client());
    NOLT_TRY(auto profile, fetch_game_profile(client, access));
    if (record.name != profile.first || record.uuid != profile.second) return fail(std::string(kProfileMismatch));

    AccountSession session;
    session.access = std::move(access);
    session.name = std::move(profile.first);
    session.uuid = std::move(profile.second);
    session.xuid = record.xuid;
    session.client = client_id;
    session.expiry = expiry;
    session.remembered = true;
    session.auto_restore = record.auto_restore;
    NOLT_TRY_VOID(hold_session(std::move(session)));
    set_vault_state(kVaultRestored);
    return restore_answer();
}

Result<AccountStatus> restore_renewable_form(const StoredRecord& record, const std::string& client_id) {
    if (record.client != client_id) return fail(std::string(kAppIdChanged));
    if (!is_hex_id32(record.uuid)) return fail(std::string(kInvalidRecord));
    NOLT_TRY(const auto refresh, token_field(record.document, "refresh"));
    NOLT_TRY(auto session, refresh_microsoft_token(client_id, refresh, *record.uuid));
    NOLT_TRY_VOID(check_cancelled());
    // The entry takes the latest refresh token; a failed store keeps its word
    // and the restore still stands.
    session.auto_restore = record.auto_restore;
    session.remembered = vault_store_session(session).has_value();
    if (session.remembered) set_vault_state(kVaultRestored);
    NOLT_TRY_VOID(hold_session(std::move(session)));
    return restore_answer();
}

}  // namespace

Result<AccountStatus> restore_session(bool automatic) {
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kSignInRunning));
    account_cancel().store(false);
    NOLT_TRY(const auto status, account_status_snapshot());
    if (status.signed_in || status.can_renew) return fail(std::string(kSignOutFirst));

    set_vault_state(kVaultChecking);
    auto entry = open_vault_entry();
    if (!entry) {
        set_vault_state(kVaultUnavailable);
        return fail(std::string(kStoreUnavailable));
    }
    const auto stored = entry->read();
    entry.reset();
    if (stored.outcome == platform::CredentialOutcome::no_entry) {
        set_vault_state(kVaultNotSaved);
        return fail(std::string(kNothingStored));
    }
    if (stored.outcome != platform::CredentialOutcome::ok) {
        set_vault_state(kVaultReadFailed);
        return fail(std::string(kUnreadable));
    }
    const auto record = read_stored_record(stored.secret);
    if (!record) {
        set_vault_state(kVaultInvalid);
        return fail(std::string(kInvalidRecord));
    }
    if (automatic && !record->auto_restore) {
        set_vault_state(kVaultManualOnly);
        return restore_answer();
    }
    set_vault_state(kVaultRestoreFailed);
    const auto client_id = oauth_client_id();
    if (!client_id) return fail(std::string(kNoAppId));
    return record->renewable ? restore_renewable_form(*record, *client_id) : restore_session_form(*record, *client_id);
}

}  // namespace nolt::account
