// Commands of the self-update.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "release_update/channel.hpp"
#include "release_update/install.hpp"
#include "release_update/self_test.hpp"
#include "release_update/staging.hpp"

namespace nolt::app::commands {

namespace {

// Carries the self-update from the check through staging and verifying to the install. Staging
// works under a folder in the application's local data and takes the version and sha256 from the
// page; the install takes the same two values again. The handlers hold nothing between calls, so
// what is staged is known to release_update alone.
constexpr std::string_view kNoStagingRoot = "Nie można odczytać katalogu aktualizacji.";

}  // namespace

CommandValue nolt_update_configuration(const CallContext&, const Args&) {
    return release_update::update_configuration_json();
}

Result<BlockingBody> nolt_update_check(const CallContext&, Args) {
    return BlockingBody([]() -> CommandValue {
        NOLT_TRY(const auto check, release_update::check_for_update());
        return release_update::update_check_json(check);
    });
}

Result<BlockingBody> nolt_update_stage(const CallContext&, Args args) {
    auto app_dir = app_local_data_dir();
    // The cause reported by app_local_data_dir() is replaced by this one message for the page.
    if (!app_dir) return fail(std::string(kNoStagingRoot));
    // The staging root is worked out before the body exists, so a missing data folder is answered
    // without starting any work.
    return BlockingBody([root = *app_dir / release_update::kStagingRootName, version = args.string("version"),
                         sha256 = args.string("sha256")]() -> CommandValue {
        NOLT_TRY(const auto staged, release_update::stage_update(root, version, sha256));
        return release_update::staged_update_to_json(staged);
    });
}

Result<BlockingBody> nolt_update_self_test(const CallContext&, Args) {
    return BlockingBody([]() -> CommandValue {
        NOLT_TRY(const auto result, release_update::signature_self_test());
        return release_update::self_test_json(result);
    });
}

Result<BlockingBody> nolt_update_verify_staged(const CallContext&, Args) {
    return BlockingBody([]() -> CommandValue {
        // Takes no version or path: release_update finds the staged update itself.
        NOLT_TRY(const auto staged, release_update::verify_staged_update());
        return release_update::staged_update_to_json(staged);
    });
}

Result<BlockingBody> nolt_update_install(const CallContext&, Args args) {
    return BlockingBody([version = args.string("version"), sha256 = args.string("sha256")]() -> CommandValue {
        // Version and hash come from the page once more, so the call names the update it wants
        // installed.
        NOLT_TRY_VOID(release_update::install_staged_update(version, sha256));
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace nolt::app::commands
