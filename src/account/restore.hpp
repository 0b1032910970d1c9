// Restoring the remembered session into the held one: on request, and once,
// automatically, at start when the stored record allows it.
#pragma once
#include "account/account_state.hpp"
#include "core/result.hpp"

#include <string_view>

namespace nolt::account {

// Vault-state words of a restore.
inline constexpr std::string_view kVaultChecking = "checking";
inline constexpr std::string_view kVaultRestored = "restored";
inline constexpr std::string_view kVaultRestoreFailed = "restore-failed";
inline constexpr std::string_view kVaultManualOnly = "manual-only";
inline constexpr std::string_view kVaultReadFailed = "read-failed";
inline constexpr std::string_view kVaultInvalid = "invalid";

// An automatic restore goes on only when the stored record says `auto`; a
// manual one in any case. It never replaces a signed-in or renewable session.
Result<AccountStatus> restore_session(bool automatic);

}  // namespace nolt::account
