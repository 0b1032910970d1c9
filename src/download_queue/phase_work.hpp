// What the download queue's job runner needs of the installation areas it
// drives besides the game files: the Java runtime and the two mod loaders.
//
// Each area registers its work once, before the first job of its kind runs:
// the program and the harness do it at start (app/queue_phases.hpp), a test
// at its top. The runner does the rest, the same
// way for every area: it takes the area's running flag by test-and-set,
// clears its cancel flag, writes the "preparing" status through `prepare`,
// starts the named area thread ("nolt-java", or the loader's own name)
// running `run`, follows `snapshot` every 400 ms, and sets the cancel flag
// while the job is being cancelled. It never joins the thread.
//
// Every `run` body must:
// - poll *flags.cancel while it works;
// - write its progress into its status record as it goes;
// - end with a final state word: "done" or "ready" for success, "cancelled"
//   when it stopped because *flags.cancel was set, any other word (normally
//   "error") with a message for failure;
// - write that final status first and clear *flags.running (release store)
//   as its very last step, also when its status lock is poisoned.
// The runner reads the flag first and the snapshot second, so a snapshot
// taken after a clear flag is the final one.
#pragma once
#include "core/result.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace nolt::download_queue {

// The two process-wide flags of one area; both are owned by the area.
struct AreaFlags {
    std::atomic<bool>* running = nullptr;
    std::atomic<bool>* cancel = nullptr;
};

// A loader area's status record, fields in the order of its JSON reply.
// `transferred` counts the bytes received over the network.
struct LoaderStatus {
    std::string state;
    std::string game;
    std::string loader;
    std::string message;
    std::uint64_t files_total = 0;
    std::uint64_t files_done = 0;
    std::uint64_t downloaded = 0;
    std::uint64_t transferred = 0;
};

enum class LoaderArea { fabric, quilt };

struct LoaderWork {
    AreaFlags flags;
    // From the loader's own settings: its thread's name ("nolt-fabric"), the
    // phase's text while the loader is already working, and the "preparing"
    // message.
    std::string thread_name;
    std::string busy_message;
    std::string preparing_message;
    // Under the record's lock (skipped when poisoned): state "preparing", game
    // = `game_version`, loader empty, message = `message`, all counters 0.
    std::function<void(const std::string& game_version, const std::string& message)> prepare;
    // A copy of the record under its lock; empty texts and zeros when poisoned.
    std::function<LoaderStatus()> snapshot;
    // The thread body (run_fabric_install / run_quilt_install).
    std::function<void(const std::filesystem::path& game_root, const std::string& game_version)> run;
};

// The fields of the Java status record that the runner reads.
struct JavaProgress {
    std::string state;
    std::string message;
    std::uint64_t files_done = 0;
    std::uint64_t files_total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
};

struct JavaWork {
    AreaFlags flags;
    // java_base_dir: the base Java folder, or the data folder's error text.
    std::function<Result<std::filesystem::path>()> base_dir;
    // java_dir_for_major: the folder of a major ("" and "21" give the base).
    std::function<Result<std::filesystem::path>(const std::filesystem::path& base_dir, const std::string& major)>
        dir_for_major;
    // Under the Java status lock (skipped when poisoned): state "preparing",
    // message = `message`, root = `java_dir` as text, version, installedPath,
    // archiveSha256 and testOutput empty, all four counters 0.
    std::function<void(const std::filesystem::path& java_dir, const std::string& message)> prepare;
    // The thread could not be created: state "error" with `error_text`.
    std::function<void(const std::string& error_text)> fail_start;
    // java_status_snapshot(java_dir), reduced to what the runner reads.
    std::function<JavaProgress(const std::filesystem::path& java_dir)> snapshot;
    // The thread body (run_java_operation); `install` is false for java-check.
    std::function<void(const std::filesystem::path& java_dir, bool install)> run;
};

// Registration replaces any earlier work of the same area. Until an area is
// registered, its phases fail as a thread that cannot be started.
void register_loader_work(LoaderArea area, LoaderWork work);
void register_java_work(JavaWork work);

// A copy of the Fabric loader status (empty texts and zeros when poisoned or
// while no Fabric work is registered). Used by the Fabric status command too.
LoaderStatus loader_status_snapshot();

// The base Java folder through the registered Java work; the empty path while
// none is registered (game and loader jobs do not use it).
Result<std::filesystem::path> registered_java_base_dir();

}  // namespace nolt::download_queue
