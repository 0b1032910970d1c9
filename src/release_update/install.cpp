/*
 * Starts the staged installer after proving that nothing conflicts, that this is an installed copy
 * and that the staged package matches its signed manifest. The update flag and the download queue
 * hold are taken first, so both cover all later checks. The package is copied into a sealed file
 * as it is checked, the manifest is verified again with the current key and time, and the sealed
 * copy is handed to the new process. On failure both guards are released on return; on success the
 * flag is released but the hold is kept.
 */
#include "release_update/install.hpp"

#include "account/account_state.hpp"
#include "core/plain_files.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "download_queue/hold.hpp"
#include "game_launch/game_state.hpp"
#include "pack_install/pack_progress.hpp"
#include "platform/executable.hpp"
#include "platform/file_system.hpp"
#include "platform/process.hpp"
#include "platform/sealed_file.hpp"
#include "release_update/channel.hpp"
#include "release_update/messages.hpp"
#include "release_update/staging.hpp"

#include <mutex>
#include <thread>
#include <vector>

namespace nolt::release_update {
namespace {

constexpr std::string_view kOtherOperations = "Poczekaj na zakończenie pozostałych operacji.";
constexpr std::string_view kNoOwnPath = "Nie można odczytać ścieżki NOLT.";
constexpr std::string_view kNotInstalled = "Aktualizacja jest dostępna w zainstalowanym NOLT.";
constexpr std::string_view kNoVerifiedPackage = "Brak zweryfikowanej paczki.";
constexpr std::string_view kCannotLock = "Nie można zablokować paczki do weryfikacji.";
constexpr std::string_view kBadPackage = "Nieprawidłowa paczka wydania.";
constexpr std::string_view kBadOwnFolder = "Nieprawidłowy katalog NOLT.";
constexpr std::string_view kNotStarted =
    "Windows nie uruchomił instalatora. Spróbuj ponownie lub użyj instalatora ręcznie.";

// The hold of a started install is never released in this session: nothing
// may be downloaded under the installer's feet.
void keep_for_the_session(download_queue::QueueHold hold) {
    static auto* kept = new std::vector<download_queue::QueueHold>();
    static std::mutex* kept_mutex = new std::mutex();
    std::lock_guard lock(*kept_mutex);
    kept->push_back(std::move(hold));
}

// Waits for the started installer in the background, so it leaves no zombie.
void let_go(platform::Process installer) {
    std::thread([child = std::move(installer)]() mutable { (void)child.wait(); }).detach();
}

// The caller supplies the text for a busy game, since the first check and the repeated one answer
// differently. A failed account query stops the install with its own error.
Result<void> require_nothing_running(std::string_view game_text) {
    if (game_launch::is_game_busy()) return fail(std::string(game_text));
    NOLT_TRY(const account::AccountStatus account, account::account_status_snapshot());
    if (account.busy) return fail(std::string(kOtherOperations));
    return {};
}

Result<std::filesystem::path> installed_copy_folder() {
    auto executable = platform::own_executable_path();
    if (!executable) return fail(std::string(kNoOwnPath));
    const Settings s = settings();
    const std::string name = executable->filename().string();
    const std::filesystem::path folder = executable->parent_path();
    // The error_code overload reports a failed lookup as false instead of throwing, so it ends as
    // "not installed".
    std::error_code ec;
    if (!is_valid_utf8(name) || name != s.installed_launcher_name || folder.empty() ||
        !std::filesystem::is_directory(folder, ec) || !is_installed_copy(folder)) {
        return fail(std::string(kNotInstalled));
    }
    return folder;
}

// The staged package copied into a sealed memory file while it is proven.
Result<platform::SealedFile> sealed_copy(const StagedRelease& release) {
    NOLT_TRY(const bool exists, check_plain_file_or_absent(release.package));
    if (!exists) return fail(std::string(kNoVerifiedPackage));
    auto file = platform::open_regular_file(nullptr, release.package);
    if (!file) return fail(std::string(kCannotLock));
    auto copy = platform::SealedFile::create("nolt-update-installer");
    if (!copy) return fail(std::string(kCannotLock));

    auto size = platform::file_size(*file);
    if (!size) return fail(std::string(kCannotReadPackage));
    if (*size != release.envelope.manifest.bytes) return fail(std::string(kBadPackage));
    NOLT_TRY_VOID(check_package_stream(*file, release.envelope.manifest, [&copy](std::span<const char> piece) -> Result<void> {
        if (!copy->append(piece)) return fail(std::string(kCannotLock));
        return {};
    }));
    if (!copy->seal()) return fail(std::string(kCannotLock));
    return std::move(*copy);
}

}  // namespace

bool is_installed_copy(const std::filesystem::path& folder) {
    const auto type = platform::entry_type(nullptr, folder / settings().installed_uninstaller_name);
    // A failed lookup gives false as well, so a folder that cannot be examined does not count as
    // installed.
    return type && *type == platform::EntryType::regular_file;
}

Result<void> install_staged_update(std::string_view version, std::string_view sha256) {
    NOLT_TRY(const UpdateInProgress flag, UpdateInProgress::take());
    // Declared after the flag, so on failure the queue is released before another update operation
    // can begin.
    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    // From here on every failure lets the hold go with `hold`.
    NOLT_TRY_VOID(require_nothing_running(game_launch::kCloseGameFirst));
    if (pack_install::pack_progress_snapshot().state == "running") return fail(std::string(kOtherOperations));

    NOLT_TRY(const std::filesystem::path own_folder, installed_copy_folder());
    NOLT_TRY(const StagedRelease release, load_staged_release());
    // The caller names the release it expects; if another one has been staged since, the install
    // stops here.
    if (release.staged.version != version || release.staged.sha256 != sha256) return fail(std::string(kManifestChanged));
    NOLT_TRY(const platform::SealedFile installer, sealed_copy(release));

    NOLT_TRY(const ReleaseChannel channel, trusted_release_channel());
    NOLT_TRY(const std::uint64_t now, unix_time_now());
    // Verified again at install time because the staged manifest may have expired or the running
    // version may have caught up with it.
    NOLT_TRY(const bool newer, verify_release(release.envelope, channel.key, current_release_version, now));
    // An equal version verifies successfully but is still not installed.
    if (!newer) return fail(std::string(kNoNewerRelease));
    // The game or a sign-in may have started during the checks.
    NOLT_TRY_VOID(require_nothing_running(kOtherOperations));

    if (own_folder.empty()) return fail(std::string(kBadOwnFolder));
    platform::ProcessOptions options;
    options.program = release.package;
    // The descriptor belongs to the sealed copy, so installer must stay alive until the process
    // has been started.
    options.program_descriptor = installer.descriptor().get();
    options.arguments.assign(std::begin(kInstallerArguments), std::end(kInstallerArguments));
    options.working_folder = own_folder;
    auto started = platform::Process::start(options);
    if (!started) return fail(std::string(kNotStarted));
    let_go(std::move(*started));
    // The hold is given away only after a successful start. Had it been moved earlier, a failed
    // start would leave the queue blocked for the session.
    keep_for_the_session(std::move(hold));
    return {};
}

}  // namespace nolt::release_update
