// Every setting of the program: the hosts of the outside services and the
// build-time values. Defaults are compiled in; a release build reads no file.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nolt {

struct Settings {
    // Mojang metadata and game files.
    std::string mojang_meta_host = "piston-meta.mojang.com";
    std::string mojang_data_host = "piston-data.mojang.com";
    std::string mojang_libraries_host = "libraries.minecraft.net";
    std::string mojang_resources_host = "resources.download.minecraft.net";
    // Java runtimes.
    std::string adoptium_api_host = "api.adoptium.net";
    std::string github_host = "github.com";
    std::string github_release_asset_host = "objects.githubusercontent.com";
    std::string github_release_asset_host_alt = "release-assets.githubusercontent.com";
    // Sign-in and the game services.
    std::string microsoft_login_host = "login.microsoftonline.com";
    std::string xbox_user_host = "user.auth.xboxlive.com";
    std::string xbox_auth_host = "auth.xboxlive.com";  // named in the user-token relying party
    std::string xbox_xsts_host = "xsts.auth.xboxlive.com";
    std::string minecraft_services_host = "api.minecraftservices.com";
    std::string texture_host = "textures.minecraft.net";  // the host the game services name in skin addresses
    // Mod loaders.
    std::string fabric_meta_host = "meta.fabricmc.net";
    std::string fabric_maven_host = "maven.fabricmc.net";
    std::string quilt_meta_host = "meta.quiltmc.org";
    std::string quilt_maven_host = "maven.quiltmc.org";
    std::string maven_central_host = "repo.maven.apache.org";
    // Modrinth.
    std::string modrinth_api_host = "api.modrinth.com";
    std::string modrinth_cdn_host = "cdn.modrinth.com";
    // Build-time values.
    std::string oauth_client_id = NOLT_OAUTH_CLIENT_ID;
    std::string discord_application_id = NOLT_DISCORD_APPLICATION_ID;
    std::string release_channel_url = NOLT_RELEASE_CHANNEL_URL;
    std::string update_public_key = NOLT_UPDATE_PUBLIC_KEY;
    // File names of an installed copy: the launcher and, beside it, the uninstaller.
    std::string installed_launcher_name = NOLT_INSTALLED_LAUNCHER_NAME;
    std::string installed_uninstaller_name = NOLT_INSTALLED_UNINSTALLER_NAME;

#ifdef NOLT_TEST_HOOKS
    // Transport overrides for tests: a CA to trust and libcurl connect-to
    // entries ("host:443:127.0.0.1:port"), and the per-user data folder.
    std::string ca_file;
    std::vector<std::string> connect_to;
    std::string local_data_dir;
    // The folder of the Discord client's pipes, and the presence's timings.
    std::string discord_pipe_dir;
    std::uint32_t discord_tick_ms = 1000;
    std::uint32_t discord_retry_ms = 15000;
    std::uint32_t discord_resend_ms = 20000;
    // The program that opens the sign-in page (empty: the desktop's own), and
    // the sign-in's wait for the browser's answer in milliseconds (0: 180 s).
    std::string browser_program;
    std::uint32_t sign_in_wait_ms = 0;
    // The program that opens instance folders; empty: the desktop's own.
    std::string desktop_opener;
    // The service name of the remembered session's keyring entry; empty: the
    // program's own. Lets each test keep an entry of its own.
    std::string vault_service;
    // Shorter long waits of the launch path, in milliseconds (0: the real
    // ones): the java -version limit, the game-file client's wait for each
    // head or body read, and the download queue's status poll.
    std::uint32_t java_test_limit_ms = 0;
    std::uint32_t game_files_wait_ms = 0;
    std::uint32_t queue_poll_ms = 0;
#endif
};

// A copy of the settings in force.
Settings settings();

#ifdef NOLT_TEST_HOOKS
void replace_settings(Settings replacement);
// Reads a settings file: a JSON object whose members name fields of Settings
// ("caFile", "connectTo", "dataDir", "discordPipeDir", the Discord timings
// "discordTickMs", "discordRetryMs", "discordResendMs", "browserProgram",
// "signInWaitMs", "desktopOpener", "vaultService", "javaTestLimitMs",
// "gameFilesWaitMs", "queuePollMs" and the host fields by their C++ names).
Result<Settings> load_settings_file(const std::filesystem::path& file);
#endif

}  // namespace nolt
