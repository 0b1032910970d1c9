// The handlers of the program's commands, one per command and named after it,
// defined per area in app/commands_<area>.cpp. Synchronous handlers answer on
// the calling thread; asynchronous ones make their quick checks and hand back
// the blocking body (see app/dispatch.hpp).
#pragma once
#include "app/dispatch.hpp"


namespace nolt::app {

namespace commands {

#define NOLT_SYNC_COMMAND(name) CommandValue name(const CallContext& call, const Args& args)
#define NOLT_ASYNC_COMMAND(name) Result<BlockingBody> name(const CallContext& call, Args args)

// Game installation and download queue (commands_install.cpp).
NOLT_SYNC_COMMAND(nolt_install_status);
NOLT_SYNC_COMMAND(nolt_start_install);
NOLT_SYNC_COMMAND(nolt_cancel_install);
NOLT_SYNC_COMMAND(nolt_queue_submit);
NOLT_SYNC_COMMAND(nolt_queue_status);
NOLT_SYNC_COMMAND(nolt_queue_cancel);
NOLT_SYNC_COMMAND(nolt_queue_retry);
NOLT_SYNC_COMMAND(nolt_queue_clear);

// Java runtime (commands_java.cpp).
NOLT_SYNC_COMMAND(nolt_java_status);
NOLT_SYNC_COMMAND(nolt_java_start);
NOLT_SYNC_COMMAND(nolt_java_cancel);

// Instances and game launch (commands_instance.cpp).
NOLT_ASYNC_COMMAND(nolt_preflight);
NOLT_SYNC_COMMAND(nolt_prepare_instance);
NOLT_SYNC_COMMAND(nolt_instance_info);
NOLT_SYNC_COMMAND(nolt_set_mod_enabled);
NOLT_SYNC_COMMAND(nolt_open_instance_folder);
NOLT_ASYNC_COMMAND(nolt_inspect_mod_metadata);
NOLT_SYNC_COMMAND(nolt_game_status);
NOLT_ASYNC_COMMAND(nolt_game_launch);
NOLT_ASYNC_COMMAND(nolt_sync_instance);

// Mod loaders (commands_loader.cpp).
NOLT_SYNC_COMMAND(nolt_fabric_status);
NOLT_SYNC_COMMAND(nolt_fabric_start);
NOLT_SYNC_COMMAND(nolt_fabric_cancel);
NOLT_ASYNC_COMMAND(nolt_fabric_inspect);
NOLT_ASYNC_COMMAND(nolt_quilt_inspect);

// Modrinth content (commands_modrinth.cpp).
NOLT_ASYNC_COMMAND(nolt_modrinth_search);
NOLT_ASYNC_COMMAND(nolt_modrinth_versions);
NOLT_ASYNC_COMMAND(nolt_modrinth_install);
NOLT_ASYNC_COMMAND(nolt_modrinth_plan);
NOLT_ASYNC_COMMAND(nolt_modrinth_install_plan);
NOLT_ASYNC_COMMAND(nolt_resource_search);
NOLT_ASYNC_COMMAND(nolt_resource_versions);
NOLT_ASYNC_COMMAND(nolt_resource_install);

// Modpacks (commands_pack.cpp).
NOLT_ASYNC_COMMAND(nolt_pack_search);
NOLT_ASYNC_COMMAND(nolt_pack_plan);
NOLT_ASYNC_COMMAND(nolt_pack_install);
NOLT_SYNC_COMMAND(nolt_pack_progress);
NOLT_SYNC_COMMAND(nolt_pack_cancel);
NOLT_ASYNC_COMMAND(nolt_pack_versions);

// The window (commands_shell.cpp).
NOLT_SYNC_COMMAND(nolt_toggle_fullscreen);

// Accounts and sign-in (commands_account.cpp).
NOLT_SYNC_COMMAND(nolt_auth_readiness);
NOLT_ASYNC_COMMAND(nolt_security_test);
NOLT_SYNC_COMMAND(nolt_account_status);
NOLT_ASYNC_COMMAND(nolt_account_sign_in);
NOLT_SYNC_COMMAND(nolt_account_cancel);
NOLT_SYNC_COMMAND(nolt_account_sign_out);
NOLT_ASYNC_COMMAND(nolt_account_remember);
NOLT_ASYNC_COMMAND(nolt_account_renew);
NOLT_ASYNC_COMMAND(nolt_account_restore);
NOLT_ASYNC_COMMAND(nolt_account_forget);
NOLT_ASYNC_COMMAND(nolt_account_skin);
NOLT_ASYNC_COMMAND(nolt_account_set_skin);

// World backups (commands_backup.cpp).
NOLT_ASYNC_COMMAND(nolt_world_backup_list);
NOLT_ASYNC_COMMAND(nolt_world_backup_create);
NOLT_ASYNC_COMMAND(nolt_world_backup_verify);
NOLT_ASYNC_COMMAND(nolt_world_backup_recover);
NOLT_ASYNC_COMMAND(nolt_world_backup_open);

// Self-update (commands_update.cpp).
NOLT_SYNC_COMMAND(nolt_update_configuration);
NOLT_ASYNC_COMMAND(nolt_update_check);
NOLT_ASYNC_COMMAND(nolt_update_stage);
NOLT_ASYNC_COMMAND(nolt_update_self_test);
NOLT_ASYNC_COMMAND(nolt_update_verify_staged);
NOLT_ASYNC_COMMAND(nolt_update_install);

// Discord presence (commands_discord.cpp).
NOLT_SYNC_COMMAND(nolt_discord_status);
NOLT_SYNC_COMMAND(nolt_discord_set_enabled);

#undef NOLT_SYNC_COMMAND
#undef NOLT_ASYNC_COMMAND

}  // namespace commands
}  // namespace nolt::app
