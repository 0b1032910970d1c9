// The remembered session: one small JSON record in the user's credential
// store, written and always read back, deleted and always confirmed, and the
// vault-state words that tell the page what happened last.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"
#include "platform/credential_store.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace nolt::account {

inline constexpr std::string_view kVaultService = "dev.nolt.client.session";
inline constexpr std::string_view kVaultUser = "minecraft";
inline constexpr std::size_t kVaultRecordLimit = 2560;

// Vault-state words.
inline constexpr std::string_view kVaultNotChecked = "not-checked";
inline constexpr std::string_view kVaultSaved = "saved";
inline constexpr std::string_view kVaultNotSaved = "not-saved";
inline constexpr std::string_view kVaultUnavailable = "vault-unavailable";
inline constexpr std::string_view kVaultDeleteFailed = "delete-failed";
inline constexpr std::string_view kVaultTooLarge = "too-large";
inline constexpr std::string_view kVaultWriteFailed = "write-failed";
inline constexpr std::string_view kVaultReadbackFailed = "readback-failed";
inline constexpr std::string_view kVaultRenewalUnavailable = "renewal-unavailable";

inline constexpr std::string_view kStoreUnavailable = "Magazyn Windows niedostępny.";
inline constexpr std::string_view kStoreNotConfirmed = "Nie udało się potwierdzić zapisu sesji Windows.";
inline constexpr std::string_view kBadSystemClock = "Nieprawidłowy czas systemowy.";

// Whole seconds since 1970-01-01 UTC; "Nieprawidłowy czas systemowy." before.
Result<std::uint64_t> unix_seconds_at(std::chrono::system_clock::time_point now);
Result<std::uint64_t> unix_now_seconds();

// The remembered session's entry in the credential store, or null when the
// store cannot be used.
std::unique_ptr<platform::CredentialEntry> open_vault_entry();

// Replaces the vault word; does nothing when its lock is unusable.
void set_vault_state(std::string_view word);

// The record text of `session`: compact JSON with byte-sorted keys, the
// renewable form when it has a refresh token, else the session form whose
// `until` is the expiry in Unix seconds as seen at `wall_now` / `steady_now`.
Result<std::string> vault_record_text(const AccountSession& session, std::chrono::system_clock::time_point wall_now,
                                      std::chrono::steady_clock::time_point steady_now);

Result<void> vault_store_session(const AccountSession& session);
// An entry that did not exist counts as deleted.
Result<void> vault_delete_session();

// Bodies of the remember and forget commands.
Result<void> remember_session();
Result<void> forget_session();

}  // namespace nolt::account
