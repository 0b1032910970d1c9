/*
 * Holds the one process-wide Settings object behind a mutex and hands out copies of it. With
 * NOLT_TEST_HOOKS defined it can also parse a JSON file into a separate object and swap a whole
 * object in. Loading does not publish anything: the result takes effect once it is passed to
 * replace_settings, and copies taken earlier keep their old values.
 */
#include "core/settings.hpp"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

namespace nolt {
namespace {

constexpr const char* kBadConnectTo = "settings: connectTo must be an array of strings";

std::mutex& settings_mutex() {
    // Allocated once and never deleted, so code still running while the process exits finds a live
    // mutex. The settings object is kept the same way.
    static auto* m = new std::mutex();
    return *m;
}

Settings& current() {
    static auto* s = new Settings();
    return *s;
}

}  // namespace

Settings settings() {
    std::lock_guard lock(settings_mutex());
    // The returned copy is built before the lock is released, so a concurrent replacement cannot
    // mix old and new fields in it.
    return current();
}

#ifdef NOLT_TEST_HOOKS
void replace_settings(Settings replacement) {
    std::lock_guard lock(settings_mutex());
    current() = std::move(replacement);
}

Result<Settings> load_settings_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read settings file " + file.string());
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so ends in the same message as a JSON array.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) return fail("settings file is not a JSON object: " + file.string());

    // Each row pairs a JSON member name with a pointer to the field it fills, so one loop serves
    // these text members. A new setting needs a row here or below, or its name is refused as
    // unknown.
    static const std::pair<const char*, std::string Settings::*> kTextFields[] = {
        {"mojang_meta_host", &Settings::mojang_meta_host},
        {"mojang_data_host", &Settings::mojang_data_host},
        {"mojang_libraries_host", &Settings::mojang_libraries_host},
        {"mojang_resources_host", &Settings::mojang_resources_host},
        {"adoptium_api_host", &Settings::adoptium_api_host},
        {"github_host", &Settings::github_host},
        {"github_release_asset_host", &Settings::github_release_asset_host},
        {"github_release_asset_host_alt", &Settings::github_release_asset_host_alt},
        {"microsoft_login_host", &Settings::microsoft_login_host},
        {"xbox_user_host", &Settings::xbox_user_host},
        {"xbox_auth_host", &Settings::xbox_auth_host},
        {"xbox_xsts_host", &Settings::xbox_xsts_host},
        {"minecraft_services_host", &Settings::minecraft_services_host},
        {"texture_host", &Settings::texture_host},
        {"fabric_meta_host", &Settings::fabric_meta_host},
        {"fabric_maven_host", &Settings::fabric_maven_host},
        {"quilt_meta_host", &Settings::quilt_meta_host},
        {"quilt_maven_host", &Settings::quilt_maven_host},
        {"maven_central_host", &Settings::maven_central_host},
        {"modrinth_api_host", &Settings::modrinth_api_host},
        {"modrinth_cdn_host", &Settings::modrinth_cdn_host},
        {"oauth_client_id", &Settings::oauth_client_id},
        {"discord_application_id", &Settings::discord_application_id},
        {"release_channel_url", &Settings::release_channel_url},
        {"update_public_key", &Settings::update_public_key},
        {"caFile", &Settings::ca_file},
        {"dataDir", &Settings::local_data_dir},
        {"discordPipeDir", &Settings::discord_pipe_dir},
        {"browserProgram", &Settings::browser_program},
        {"desktopOpener", &Settings::desktop_opener},
        {"vaultService", &Settings::vault_service},
    };
    static const std::pair<const char*, std::uint32_t Settings::*> kMillisecondFields[] = {
        {"discordTickMs", &Settings::discord_tick_ms},
        {"discordRetryMs", &Settings::discord_retry_ms},
        {"discordResendMs", &Settings::discord_resend_ms},
        {"signInWaitMs", &Settings::sign_in_wait_ms},
        {"javaTestLimitMs", &Settings::java_test_limit_ms},
        {"gameFilesWaitMs", &Settings::game_files_wait_ms},
        {"queuePollMs", &Settings::queue_poll_ms},
    };

    // Starts from the compiled-in defaults, so a member absent from the file keeps its default. An
    // error on the way returns no partly filled object.
    Settings out;
    for (const auto& [key, value] : doc.items()) {
        if (key == "connectTo") {
            if (!value.is_array()) return fail(kBadConnectTo);
            for (const auto& entry : value) {
                if (!entry.is_string()) return fail(kBadConnectTo);
                out.connect_to.push_back(entry.get<std::string>());
            }
            continue;
        }
        bool known = false;
        for (const auto& [name, field] : kMillisecondFields) {
            if (key != name) continue;
            // The type is tested before the value is read: -5, 2.5 and "100" fail as not unsigned,
            // 0 and 3600001 fail on range, and whatever passes fits 32 bits. Zero is refused even
            // where it is the default, so a file keeps such a default by omitting the member.
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() == 0 || value.get<std::uint64_t>() > 3'600'000) {
                return fail("settings: " + key + " must be a number of milliseconds from 1 to 3600000");
            }
            out.*field = value.get<std::uint32_t>();
            known = true;
        }
        for (const auto& [name, field] : kTextFields) {
            if (key != name) continue;
            if (!value.is_string()) return fail("settings: " + key + " must be a string");
            out.*field = value.get<std::string>();
            known = true;
        }
        if (!known) return fail("settings: unknown member " + key);
    }
    return out;
}
#endif

}  // namespace nolt
