/*
 * Holds the constant table that ties each command name to its argument specs, its handler and, for
 * some asynchronous commands, a failure text. The spec arrays come first and several are shared
 * between commands, so a change to one changes every command that lists it. The helpers sync and
 * async build the rows and leave the handler slot of the other kind null. Within a spec array the
 * order counts, because decoding follows it and stops at the first bad key.
 */
#include "app/command_table.hpp"

#include "app/command_handlers.hpp"

namespace nolt::app {
namespace {

using enum ArgType;
using namespace commands;

// Shared by nolt_start_install and nolt_preflight.
constexpr ArgSpec kVersion[] = {{"version", string}};
// Optional: a missing or null major reaches the handler as no value, while a number is still
// refused.
constexpr ArgSpec kMajor[] = {{"major", optional_string}};
constexpr ArgSpec kDownload[] = {{"download", boolean}};
// The whole object is decoded as one argument, so a bad field inside it is reported under the key
// profile.
constexpr ArgSpec kProfile[] = {{"profile", profile}};
// A text id, shared by the instance info, the mod metadata check and the backup commands that take
// no backup name.
constexpr ArgSpec kId[] = {{"id", string}};
// If both id and enabled are bad, the error names only id.
constexpr ArgSpec kSetModEnabled[] = {{"id", string}, {"name", string}, {"enabled", boolean}};
constexpr ArgSpec kOpenInstanceFolder[] = {{"id", string}, {"kind", string}};
// Shared by the Fabric start and by both loader inspections.
constexpr ArgSpec kGame[] = {{"game", string}};
// The offset is limited only by its 64-bit type here; sort and category are taken as any text.
constexpr ArgSpec kModrinthSearch[] = {
    {"instance", string}, {"query", string}, {"offset", u64}, {"sort", string}, {"category", string}};
// Takes game and loader where the Modrinth search takes an instance and a category.
constexpr ArgSpec kPackSearch[] = {{"query", string}, {"offset", u64}, {"sort", string}, {"game", string}, {"loader", string}};
constexpr ArgSpec kPackPlan[] = {{"projectId", string}, {"versionId", string}};
// Adds to the two ids of kPackPlan what the new instance needs. As ram is a u8, a value of 256 is
// refused before the handler runs.
constexpr ArgSpec kPackInstall[] = {{"projectId", string}, {"versionId", string}, {"archiveSha", string},
                                    {"id", string},        {"name", string},      {"ram", u8}};
constexpr ArgSpec kPackVersions[] = {{"projectId", string}, {"game", string}, {"loader", string}};
constexpr ArgSpec kModrinthVersions[] = {{"instance", string}, {"projectId", string}};
// The acknowledgement is a required boolean: leaving it out is an error and does not count as
// false.
constexpr ArgSpec kModrinthInstall[] = {
    {"instance", string}, {"projectId", string}, {"versionId", string}, {"ackDependencies", boolean}};
constexpr ArgSpec kModrinthPlan[] = {{"instance", string}, {"projectId", string}, {"versionId", string}};
// An empty approved list is accepted and reaches the handler as such; leaving the key out is
// refused.
constexpr ArgSpec kModrinthInstallPlan[] = {{"instance", string},
                                            {"projectId", string},
                                            {"versionId", string},
                                            {"approved", string_list},
                                            {"ackConflicts", boolean}};
// Used to verify and to recover; both need the instance id and the backup.
constexpr ArgSpec kBackup[] = {{"id", string}, {"backup", string}};
constexpr ArgSpec kQueueSubmit[] = {{"kind", string}, {"version", string}};
// The same key as in kId but a number: the text "3" is refused here, the number 3 is taken.
constexpr ArgSpec kQueueId[] = {{"id", u32}};
// Staging and installing share these keys; only their being text is checked at this point.
constexpr ArgSpec kUpdatePackage[] = {{"version", string}, {"sha256", string}};
// The handler reads a missing renew as false.
constexpr ArgSpec kSignIn[] = {{"renew", optional_boolean}};
constexpr ArgSpec kGameLaunch[] = {{"id", string}, {"allowMods", boolean}};
// Both flags must be sent, and a confirmed of false still passes decoding.
constexpr ArgSpec kSetSkin[] = {{"png", string}, {"slim", boolean}, {"confirmed", boolean}};
// Like kModrinthSearch, but with a kind as the second key and no category.
constexpr ArgSpec kResourceSearch[] = {
    {"instance", string}, {"kind", string}, {"query", string}, {"offset", u64}, {"sort", string}};
constexpr ArgSpec kResourceVersions[] = {{"instance", string}, {"kind", string}, {"projectId", string}};
// The keys of kResourceVersions, then the version and a confirmation that must be present.
constexpr ArgSpec kResourceInstall[] = {
    {"instance", string}, {"kind", string}, {"projectId", string}, {"versionId", string}, {"confirmed", boolean}};
constexpr ArgSpec kEnabled[] = {{"enabled", boolean}};

// With an empty span the decoding loop never runs, so whatever such a call sends as arguments is
// ignored.
constexpr std::span<const ArgSpec> kNone;

// These texts are the last argument of async; a command registered without one carries an empty
// text.
constexpr std::string_view kSecurityTestStopped = "Test zabezpieczeń został przerwany.";
// Shared by nolt_update_check and nolt_update_verify_staged, so the wording has to suit both.
constexpr std::string_view kUpdateCheckStopped = "Kontrola aktualizacji została przerwana.";
constexpr std::string_view kUpdateDownloadStopped = "Pobieranie aktualizacji zostało przerwane.";
constexpr std::string_view kSignatureTestStopped = "Test podpisu został przerwany.";
constexpr std::string_view kModCheckStopped = "Kontrola modów przerwana.";
constexpr std::string_view kSignInStopped = "Logowanie przerwane.";
constexpr std::string_view kLaunchStopped = "Uruchamianie przerwane.";
// Shared by the account commands that run in the background, except sign-in, which has its own
// text.
constexpr std::string_view kAccountStopped = "Operacja konta przerwana.";
constexpr std::string_view kUpdateInstallStopped = "Instalacja aktualizacji została przerwana.";
constexpr std::string_view kSyncStopped = "Synchronizacja instancji przerwana.";

// Takes no failure text, so the row of a synchronous command always has an empty one.
constexpr CommandSpec sync(std::string_view name, std::span<const ArgSpec> args, SyncHandler handler) {
    return CommandSpec{name, CommandKind::synchronous, args, {}, handler, nullptr};
}

// The two handler kinds have different signatures, so a handler passed to the wrong helper does
// not compile. Nothing ties the name to the handler except the row itself, so a mistyped name
// still builds.
constexpr CommandSpec async(std::string_view name, std::span<const ArgSpec> args, TaskHandler handler,
                            std::string_view failure_text = {}) {
    return CommandSpec{name, CommandKind::asynchronous, args, failure_text, nullptr, handler};
}

// Registration order; the capability grants the same names in the same order.
constexpr CommandSpec kCommands[] = {
    sync("nolt_install_status", kNone, nolt_install_status),
    sync("nolt_start_install", kVersion, nolt_start_install),
    sync("nolt_cancel_install", kNone, nolt_cancel_install),
    sync("nolt_java_status", kMajor, nolt_java_status),
    sync("nolt_java_start", kDownload, nolt_java_start),
    sync("nolt_java_cancel", kNone, nolt_java_cancel),
    async("nolt_preflight", kVersion, nolt_preflight),
    sync("nolt_prepare_instance", kProfile, nolt_prepare_instance),
    sync("nolt_instance_info", kId, nolt_instance_info),
    sync("nolt_set_mod_enabled", kSetModEnabled, nolt_set_mod_enabled),
    sync("nolt_open_instance_folder", kOpenInstanceFolder, nolt_open_instance_folder),
    sync("nolt_fabric_status", kNone, nolt_fabric_status),
    sync("nolt_fabric_start", kGame, nolt_fabric_start),
    sync("nolt_fabric_cancel", kNone, nolt_fabric_cancel),
    async("nolt_fabric_inspect", kGame, nolt_fabric_inspect),
    async("nolt_quilt_inspect", kGame, nolt_quilt_inspect),
    async("nolt_modrinth_search", kModrinthSearch, nolt_modrinth_search),
    async("nolt_pack_search", kPackSearch, nolt_pack_search),
    async("nolt_pack_plan", kPackPlan, nolt_pack_plan),
    async("nolt_pack_install", kPackInstall, nolt_pack_install),
    sync("nolt_pack_progress", kNone, nolt_pack_progress),
    sync("nolt_pack_cancel", kNone, nolt_pack_cancel),
    async("nolt_pack_versions", kPackVersions, nolt_pack_versions),
    async("nolt_modrinth_versions", kModrinthVersions, nolt_modrinth_versions),
    async("nolt_modrinth_install", kModrinthInstall, nolt_modrinth_install),
    async("nolt_modrinth_plan", kModrinthPlan, nolt_modrinth_plan),
    async("nolt_modrinth_install_plan", kModrinthInstallPlan, nolt_modrinth_install_plan),
    sync("nolt_toggle_fullscreen", kNone, nolt_toggle_fullscreen),
    sync("nolt_auth_readiness", kNone, nolt_auth_readiness),
    async("nolt_security_test", kNone, nolt_security_test, kSecurityTestStopped),
    async("nolt_world_backup_list", kId, nolt_world_backup_list),
    async("nolt_world_backup_create", kId, nolt_world_backup_create),
    async("nolt_world_backup_verify", kBackup, nolt_world_backup_verify),
    async("nolt_world_backup_recover", kBackup, nolt_world_backup_recover),
    async("nolt_world_backup_open", kId, nolt_world_backup_open),
    sync("nolt_queue_submit", kQueueSubmit, nolt_queue_submit),
    sync("nolt_queue_status", kNone, nolt_queue_status),
    sync("nolt_queue_cancel", kQueueId, nolt_queue_cancel),
    sync("nolt_queue_retry", kQueueId, nolt_queue_retry),
    sync("nolt_queue_clear", kNone, nolt_queue_clear),
    sync("nolt_update_configuration", kNone, nolt_update_configuration),
    async("nolt_update_check", kNone, nolt_update_check, kUpdateCheckStopped),
    async("nolt_update_stage", kUpdatePackage, nolt_update_stage, kUpdateDownloadStopped),
    async("nolt_update_self_test", kNone, nolt_update_self_test, kSignatureTestStopped),
    async("nolt_inspect_mod_metadata", kId, nolt_inspect_mod_metadata, kModCheckStopped),
    sync("nolt_account_status", kNone, nolt_account_status),
    async("nolt_account_sign_in", kSignIn, nolt_account_sign_in, kSignInStopped),
    sync("nolt_account_cancel", kNone, nolt_account_cancel),
    sync("nolt_account_sign_out", kNone, nolt_account_sign_out),
    sync("nolt_game_status", kNone, nolt_game_status),
    async("nolt_game_launch", kGameLaunch, nolt_game_launch, kLaunchStopped),
    async("nolt_account_remember", kNone, nolt_account_remember, kAccountStopped),
    async("nolt_account_renew", kNone, nolt_account_renew, kAccountStopped),
    async("nolt_account_restore", kNone, nolt_account_restore, kAccountStopped),
    async("nolt_account_forget", kNone, nolt_account_forget, kAccountStopped),
    async("nolt_account_skin", kNone, nolt_account_skin, kAccountStopped),
    async("nolt_account_set_skin", kSetSkin, nolt_account_set_skin, kAccountStopped),
    async("nolt_resource_search", kResourceSearch, nolt_resource_search),
    async("nolt_resource_versions", kResourceVersions, nolt_resource_versions),
    async("nolt_resource_install", kResourceInstall, nolt_resource_install),
    async("nolt_update_verify_staged", kNone, nolt_update_verify_staged, kUpdateCheckStopped),
    async("nolt_update_install", kUpdatePackage, nolt_update_install, kUpdateInstallStopped),
    sync("nolt_discord_status", kNone, nolt_discord_status),
    sync("nolt_discord_set_enabled", kEnabled, nolt_discord_set_enabled),
    async("nolt_sync_instance", kProfile, nolt_sync_instance, kSyncStopped),
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run, and its length follows
// from the array.
std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace nolt::app
