// Commands of the Microsoft account and the game session.
#include "account/account_state.hpp"
#include "account/renewal.hpp"
#include "account/restore.hpp"
#include "account/security_test.hpp"
#include "account/skin.hpp"
#include "account/sign_in.hpp"
#include "account/vault.hpp"
#include "app/command_handlers.hpp"
#include "core/settings.hpp"
#include "game_launch/game_state.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

namespace {

// The account commands refuse while a game is prepared or runs.
Result<void> game_closed() {
    // The refusal carries the game launcher's own text, so it reads the same wherever that text is
    // used.
    if (game_launch::is_game_busy()) return fail(std::string(game_launch::kCloseGameFirst));
    return {};
}

// For operations with nothing to report: success is JSON null, and a failure keeps its error text.
CommandValue null_or_error(Result<void> outcome) {
    if (!outcome) return fail(std::move(outcome).error());
    return ordered_json(nullptr);
}

CommandValue status_or_error(Result<account::AccountStatus> status) {
    if (!status) return fail(std::move(status).error());
    return account::account_status_json(*status);
}

}  // namespace

CommandValue nolt_auth_readiness(const CallContext&, const Args&) {
    const auto client_id = account::oauth_client_id();
    const std::string built_in = settings().oauth_client_id;
    // Both branches are spelled as ordered_json because the conditional needs one common type.
    return ordered_json{{"clientId", client_id ? ordered_json(*client_id) : ordered_json(nullptr)},
                        {"clientIdInvalid", !built_in.empty() && !account::is_guid_text(built_in)},
                        {"redirectUri", "http://localhost"},
                        {"approval", "unverified"},
                        {"loginAvailable", client_id.has_value()}};
}

// Runs also while a game runs: it touches no account state.
Result<BlockingBody> nolt_security_test(const CallContext&, Args) {
    return BlockingBody([]() -> CommandValue { return account::security_test_json(account::run_security_test()); });
}

CommandValue nolt_account_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto status, account::account_status_snapshot());
    return account::account_status_json(status);
}

Result<BlockingBody> nolt_account_sign_in(const CallContext&, Args args) {
    // Read out now and captured by value, since args is gone by the time the body runs.
    const bool renew = args.optional_boolean("renew").value_or(false);
    // Runs before the body is handed back, so a refusal comes at once and no background work
    // starts.
    NOLT_TRY_VOID(game_closed());
    return BlockingBody([renew] { return status_or_error(account::run_sign_in(renew)); });
}

CommandValue nolt_account_cancel(const CallContext&, const Args&) {
    // There is no game check in this handler, so a cancel is passed on while a game runs too.
    account::cancel_account_operation();
    return ordered_json(nullptr);
}

// Runs on the calling thread and without game_closed; any refusal has to come from sign_out.
CommandValue nolt_account_sign_out(const CallContext&, const Args&) { return null_or_error(account::sign_out()); }

Result<BlockingBody> nolt_account_remember(const CallContext&, Args) {
    NOLT_TRY_VOID(game_closed());
    return BlockingBody([] { return null_or_error(account::remember_session()); });
}

Result<BlockingBody> nolt_account_renew(const CallContext&, Args) {
    NOLT_TRY_VOID(game_closed());
    // Answers with the account status, unlike remember and forget, which answer null.
    return BlockingBody([] { return status_or_error(account::renew_held_session()); });
}

Result<BlockingBody> nolt_account_restore(const CallContext&, Args) {
    NOLT_TRY_VOID(game_closed());
    return BlockingBody([] { return status_or_error(account::restore_session(false)); });
}

Result<BlockingBody> nolt_account_forget(const CallContext&, Args) {
    NOLT_TRY_VOID(game_closed());
    return BlockingBody([] { return null_or_error(account::forget_session()); });
}

Result<BlockingBody> nolt_account_skin(const CallContext&, Args) {
    NOLT_TRY_VOID(game_closed());
    // The return type is spelled out because NOLT_TRY returns an error and the last line returns
    // JSON, which a deduced type could not join.
    return BlockingBody([]() -> CommandValue {
        NOLT_TRY(const auto skin, account::fetch_account_skin());
        return account::skin_data_json(skin);
    });
}

Result<BlockingBody> nolt_account_set_skin(const CallContext&, Args args) {
    // Copied, as the getter returns a reference into args, then moved into the body so that the
    // image outlives this call.
    std::string png = args.string("png");
    const bool slim = args.boolean("slim");
    // Not judged here: upload_skin gets the flag as it was sent.
    const bool confirmed = args.boolean("confirmed");
    NOLT_TRY_VOID(game_closed());
    return BlockingBody([png = std::move(png), slim, confirmed] { return null_or_error(account::upload_skin(png, slim, confirmed)); });
}

}  // namespace nolt::app::commands
