/*
 * Writes, verifies and removes the single session record in the credential store, and updates the
 * vault word as the store answers. A write counts only once the same text is read back, and a
 * delete only once a read finds no entry; a failed write ends in a delete. The remember and forget
 * commands take the busy guard first, the session lock later, and then mirror the outcome in the
 * held session.
 */
#include "account/vault.hpp"

#include "core/saturating.hpp"
#include "core/settings.hpp"
#include "platform/credential_store.hpp"

#include <nlohmann/json.hpp>

namespace nolt::account {
namespace {

constexpr std::string_view kDeleteRefused = "Nie można usunąć zapisanej sesji Windows.";
constexpr std::string_view kDeleteNotConfirmed = "Nie potwierdzono usunięcia zapisanej sesji.";
constexpr std::string_view kRememberFailed = "Nie udało się zapisać sesji Windows.";

std::string vault_service_name() {
#ifdef NOLT_TEST_HOOKS
    if (auto service = settings().vault_service; !service.empty()) return service;
#endif
    return std::string(kVaultService);
}

}  // namespace

Result<std::uint64_t> unix_seconds_at(std::chrono::system_clock::time_point now) {
    // Tested before the cast, which would turn a negative count into a huge unsigned one.
    if (now.time_since_epoch().count() < 0) return fail(std::string(kBadSystemClock));
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

Result<std::uint64_t> unix_now_seconds() { return unix_seconds_at(std::chrono::system_clock::now()); }

std::unique_ptr<platform::CredentialEntry> open_vault_entry() { return platform::credential_store().open(vault_service_name(), kVaultUser); }

void set_vault_state(std::string_view word) {
    // If the lock fails the word is left unchanged and the caller is not told.
    if (auto held = vault_state().lock(kVaultStateUnavailable)) **held = std::string(word);
}

Result<std::string> vault_record_text(const AccountSession& session, std::chrono::system_clock::time_point wall_now,
                                      std::chrono::steady_clock::time_point steady_now) {
    // A plain json object keeps its keys in a std::map: byte order on output.
    nlohmann::json record;
    record["auto"] = session.auto_restore;
    record["client"] = session.client;
    record["uuid"] = session.uuid;
    // This form stores neither access token nor expiry, and never reads `wall_now`, so a clock
    // before 1970 cannot fail it.
    if (session.refresh) {
        record["kind"] = "renewable";
        record["refresh"] = *session.refresh;
    } else {
        NOLT_TRY(const auto unix_seconds, unix_seconds_at(wall_now));
        // A steady-clock time means nothing to a later process, so the time left is added to the
        // wall clock: 3,600 seconds left at Unix time 1,000,000 gives `until` 1,003,600. An
        // expired session counts as 0 left, since a negative span would wrap when made unsigned.
        const auto left = session.expiry > steady_now
                              ? static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(session.expiry - steady_now).count())
                              : 0;
        record["access"] = session.access;
        record["name"] = session.name;
        record["until"] = saturating_add(unix_seconds, left);
        record["xuid"] = session.xuid;
    }
    // Strict: a text that is not UTF-8 is refused, never repaired into other bytes.
    try {
        return record.dump();
    } catch (const nlohmann::json::exception&) {
        return fail(std::string(kStoreNotConfirmed));
    }
}

Result<void> vault_delete_session() {
    auto entry = open_vault_entry();
    if (!entry) {
        set_vault_state(kVaultUnavailable);
        return fail(std::string(kStoreUnavailable));
    }
    // Only `failed` stops here; other outcomes go on to the confirming read.
    if (entry->remove() == platform::CredentialOutcome::failed) {
        set_vault_state(kVaultDeleteFailed);
        return fail(std::string(kDeleteRefused));
    }
    // Anything but `no_entry` counts as unconfirmed, including a read that fails.
    if (entry->read().outcome != platform::CredentialOutcome::no_entry) {
        set_vault_state(kVaultDeleteFailed);
        return fail(std::string(kDeleteNotConfirmed));
    }
    set_vault_state(kVaultNotSaved);
    return {};
}

Result<void> vault_store_session(const AccountSession& session) {
    // Built before the store is opened, so a failure here changes neither the entry nor the vault
    // word.
    NOLT_TRY(const auto text, vault_record_text(session, std::chrono::system_clock::now(), std::chrono::steady_clock::now()));
    auto entry = open_vault_entry();
    if (!entry) {
        set_vault_state(kVaultUnavailable);
        return fail(std::string(kStoreUnavailable));
    }
    std::string_view failure;
    // Counted in bytes; a text of exactly 2,560 is still written.
    if (text.size() > kVaultRecordLimit) {
        failure = kVaultTooLarge;
    } else if (!entry->write(text)) {
        failure = kVaultWriteFailed;
    } else {
        const auto back = entry->read();
        if (back.outcome == platform::CredentialOutcome::ok && back.secret == text) {
            set_vault_state(kVaultSaved);
            return {};
        }
        failure = kVaultReadbackFailed;
    }
    // Never leave an older or half-written record behind.
    entry.reset();
    // If this delete fails too, its own word and error stand. Otherwise it leaves "not-saved",
    // which the next line replaces with the real cause.
    NOLT_TRY_VOID(vault_delete_session());
    set_vault_state(failure);
    return fail(std::string(kStoreNotConfirmed));
}

Result<void> remember_session() {
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kWaitForSignIn));
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    auto& session = *held;
    // A session with 60 seconds or less to run is not worth storing and asks for a new sign-in.
    if (!session || session->expiry <= std::chrono::steady_clock::now() + std::chrono::seconds(60)) return fail(std::string(kSignInAgain));
    // Set before the store call, because the record carries this flag.
    session->auto_restore = true;
    const auto stored = vault_store_session(*session);
    session->remembered = stored.has_value();
    // The page gets one general message; the vault word keeps the precise cause.
    if (!stored) return fail(std::string(kRememberFailed));
    return {};
}

Result<void> forget_session() {
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kWaitForSignIn));
    // Deleting comes first, so a failure leaves the flags of the held session as they were.
    NOLT_TRY_VOID(vault_delete_session());
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    // Having no session is not an error. An existing one stays signed in and only loses its
    // remembered state.
    if (auto& session = *held) {
        session->remembered = false;
        session->auto_restore = false;
    }
    return {};
}

}  // namespace nolt::account
