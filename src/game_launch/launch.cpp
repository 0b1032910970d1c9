/*
 * Runs one launch from claim to hand-over. launch_game claims the state record, then the download
 * queue, and then passes the instance, account, file, loader and Java checks, returning at the
 * first failure. Two owners undo an early exit: BegunLaunch sets the state to "error" and removes
 * the natives folder, and the queue hold frees the queue. Both duties pass to the watcher once its
 * thread has started. prepare_launch_files runs its two checks side by side and waits for both
 * before it judges either.
 */
#include "game_launch/launch.hpp"

#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/random_token.hpp"
#include "core/safe_name.hpp"
#include "download_queue/hold.hpp"
#include "game_launch/command_line.hpp"
#include "game_launch/game_files.hpp"
#include "game_launch/java_check.hpp"
#include "instance_store/store.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_version_test.hpp"
#include "pack_install/launch_loader.hpp"
#include "platform/process.hpp"

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

namespace nolt::game_launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnsupportedInstance = "Start obsługuje Vanilla, Fabric i Quilt 1.20.x i 1.21.x.";
constexpr const char* kSignInFirst = "Najpierw zaloguj się na konto Minecraft.";
constexpr const char* kConfirmMods = "Potwierdź uruchomienie modów.";
constexpr const char* kFilesNotReady =
    "Pliki gry są niekompletne albo wersja Java jest nieobsługiwana. Najpierw przygotuj grę.";
constexpr const char* kLoaderCheckStopped = "Kontrola modloadera przerwana.";
constexpr const char* kUnlaunchableVersion = "Ta wersja ma nieobsługiwany format uruchamiania Vanilla.";
constexpr const char* kBadAssetIndex = "Nieprawidłowy indeks zasobów.";
constexpr const char* kNativesUnavailable = "Nie można przygotować katalogu natywnego.";
constexpr const char* kJavaStartFailed =
    "Nie udało się uruchomić zweryfikowanego Java. Sprawdź instalację i długość ścieżek.";
constexpr const char* kVanillaMainClass = "net.minecraft.client.main.Main";
constexpr const char* kFabricMainClass = "net.fabricmc.loader.impl.launch.knot.KnotClient";
constexpr const char* kQuiltMainClass = "org.quiltmc.loader.impl.launch.knot.KnotClient";

// A begun launch reads "error" unless it was handed to the watcher: on every
// early return and on an exception alike. The natives folder of a launch
// that never started its game goes with it.
class BegunLaunch {
public:
    BegunLaunch() = default;
    BegunLaunch(const BegunLaunch&) = delete;
    BegunLaunch& operator=(const BegunLaunch&) = delete;
    ~BegunLaunch() {
        if (started_) return;
        // The folder goes before the state changes, because "error" is not a busy word and a new
        // launch may begin as soon as it is written. The path is empty when the launch failed
        // before the folder was made.
        if (!natives_.empty()) {
            std::error_code ec;
            fs::remove_all(natives_, ec);
        }
        mark_launch_failed();
    }
    void created_natives(fs::path folder) { natives_ = std::move(folder); }
    void started() { started_ = true; }

private:
    fs::path natives_;
    bool started_ = false;
};

bool known_loader(const std::string& loader) { return loader == "Vanilla" || loader == "Fabric" || loader == "Quilt"; }

// A new folder named by a fresh token under the instance's natives folder.
Result<fs::path> make_natives_folder(const fs::path& instance_folder) {
    const fs::path parent = instance_folder / "nolt-natives";
    NOLT_TRY_VOID(ensure_plain_directory(parent));
    fs::path folder = parent / random_token_b64();
    // mkdir fails on a name that already exists, so the folder is new and empty; mode 0700 keeps
    // it to the current user.
    if (::mkdir(folder.c_str(), 0700) != 0) return fail(kNativesUnavailable);
    return folder;
}

}  // namespace

// Compares id, type and main class by exact text and accepts Java 17 or 21 only; a missing key or
// a value that is not a string fails like a wrong one. The result is the Vanilla class in every
// case, which launch_game replaces for Fabric and Quilt.
Result<std::string> check_launch_version(const nlohmann::json& document, const std::string& version) {
    const auto text_is = [&](std::string_view key, std::string_view want) {
        const auto* member = json::find_member(document, key);
        return member && member->is_string() && member->get_ref<const std::string&>() == want;
    };
    const auto major = document_java_major(document);
    if (!text_is("id", version) || !text_is("type", "release") || !text_is("mainClass", kVanillaMainClass) || !major ||
        (*major != 17 && *major != 21)) {
        return fail(kUnlaunchableVersion);
    }
    return std::string(kVanillaMainClass);
}

Result<LaunchFiles> prepare_launch_files(const std::string& version, const std::string& loader, const fs::path& game_root,
                                         const fs::path& instance_folder, const platform::TargetSystem& target) {
    // Both are written by the loader thread and read here only after the join, so they need no
    // lock. They stand outside the inner scope because they must outlive the thread that refers to
    // them.
    std::optional<Result<std::vector<fs::path>>> loader_result;
    bool loader_stopped = false;
    {
        std::jthread loader_check;
        try {
            loader_check = std::jthread([&] {
                // An exception that left the thread's function would end the whole process, so it
                // is turned into a flag.
                try {
                    loader_result = pack_install::prepare_pack_loader(version, loader, game_root, instance_folder);
                } catch (...) {
                    loader_stopped = true;
                }
            });
        } catch (const std::system_error&) {
            loader_stopped = true;  // no thread: the check never ran
        }
        // The game files on this thread meanwhile; the scope waits for both.
        auto files = check_local_version_files(game_root, version, target);
        // Joined by hand because the results are read while the jthread is still in scope. If the
        // file check throws, the jthread's destructor does the waiting.
        if (loader_check.joinable()) loader_check.join();
        // The order of these tests fixes which error is reported, whichever check ended first.
        // With incomplete game files and a failed loader check, the reply is kFilesNotReady.
        if (loader_stopped || !loader_result) return fail(kLoaderCheckStopped);
        if (!files) return fail(files.error());
        if (!files->check.ready_to_launch()) return fail(kFilesNotReady);
        if (!*loader_result) return fail(loader_result->error());
        return LaunchFiles{std::move(files->document), std::move(**loader_result)};
    }
}

Result<GameStatus> launch_game(const LaunchEnvironment& env, const std::string& id, bool allow_mods) {
    const auto launch_start = std::chrono::steady_clock::now();
    NOLT_TRY_VOID(begin_launch(id));
    // Made only after begin_launch succeeded; otherwise a refused launch would write "error" over
    // the game that is already running. It is declared before the hold and so destroyed after it:
    // on a failure the queue is free by the time the state reads "error".
    BegunLaunch begun;

    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    NOLT_TRY(const instance_store::Profile profile, instance_store::read_instance_profile(env.game_root, id));
    if (!known_loader(profile.loader) || !is_supported_game_version(profile.version)) return fail(kUnsupportedInstance);
    NOLT_TRY(const account::AccountStatus account, env.account_status());
    // A session that is no longer signed in passes when it can be renewed; the session itself is
    // fetched further down.
    if (!account.signed_in && !account.can_renew) return fail(kSignInFirst);
    if (profile.loader != "Vanilla" && !allow_mods) return fail(kConfirmMods);
    NOLT_TRY(const fs::path instance_folder, instance_store::instance_folder(env.game_root, id, "instance"));

    NOLT_TRY(const LaunchFiles files,
             prepare_launch_files(profile.version, profile.loader, env.game_root, instance_folder, *env.target));
    NOLT_TRY(std::string main_class, check_launch_version(files.document, profile.version));
    // The dereference holds because check_launch_version has just proved that a major version is
    // there; 21 becomes the text "21".
    NOLT_TRY(const fs::path java_dir,
             java_runtime::java_dir_for_major(env.java_base, std::to_string(*document_java_major(files.document))));
    NOLT_TRY(const ManagedJava java, check_managed_java(java_dir, *env.target));
    if (profile.loader == "Quilt") main_class = kQuiltMainClass;
    if (profile.loader == "Fabric") main_class = kFabricMainClass;
    NOLT_TRY(std::string classpath,
             build_classpath(env.game_root, files.document, profile.version, files.loader_libraries, *env.target));

    const auto* index = json::find_member(files.document, "assetIndex");
    const auto* index_id = index ? json::find_member(*index, "id") : nullptr;
    if (!index_id || !index_id->is_string() || !is_safe_path_segment(index_id->get_ref<const std::string&>())) {
        return fail(kBadAssetIndex);
    }

    NOLT_TRY(const fs::path natives, make_natives_folder(instance_folder));
    // Registered at once, since each return between here and begun.started() must remove the
    // folder.
    begun.created_natives(natives);
    // Asked for after the long checks, so the session does not age while they run and a launch
    // they refuse asks for none.
    NOLT_TRY(account::PlaySession session, env.play_session());

    GameCommand command{env.game_root,      instance_folder, natives,       java.java_exe,
                        profile.version,    profile.ram,     main_class,    index_id->get<std::string>(),
                        std::move(classpath), std::move(session)};
    platform::ProcessOptions options;
    options.program = java.java_exe;
    NOLT_TRY(options.arguments, game_arguments(command, files.document));
    options.working_folder = instance_folder;
    options.removed_environment = java_runtime::java_removed_environment();
    options.capture_output = false;
    auto process = platform::Process::start(options);
    if (!process) return fail(kJavaStartFailed);
    const auto watch_start = std::chrono::steady_clock::now();
    GameChild child = make_game_child(watch_platform_process(std::move(*process)));

    // Must come before the watcher starts. The other way round, a game that ends at once could
    // have its "exited" overwritten by "running", and the record would stay busy.
    mark_game_running(id, launch_start);
    // `child` is copied, not moved, so that the process can still be reached below when the thread
    // does not start.
    auto watching = start_game_watcher(GameWatch{id, watch_start, child, std::move(hold), natives});
    if (!watching) {
        // The discarded watch has freed the queue; the game must not outlive it.
        std::unique_ptr<GameProcess> orphan;
        if (auto slot = child->lock(kPoisonedLockMessage)) orphan = std::move(**slot);
        if (orphan) {
            // Stopped first, then waited for, so that the game can end before BegunLaunch removes
            // its natives folder.
            orphan->terminate();
            (void)orphan->wait_for_exit();
        }
        return fail(watching.error());
    }
    // From here the state and the natives folder belong to the watcher; without this call the
    // destructor would mark a running game as "error".
    begun.started();
    // A game that ended quickly may already read "exited" or "error" here.
    return game_status_snapshot();
}

}  // namespace nolt::game_launch
