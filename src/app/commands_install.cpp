// Commands of the game installation and the download queue. All answer at
// once; the installs themselves run as jobs of the queue.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "download_queue/queue.hpp"
#include "downloader/install_status.hpp"
#include "java_runtime/java_folders.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

namespace {

// Turns page calls into operations on the download queue and reads back its state. Commands that
// submit or retry a job first resolve both folders and pass them along; the others need one folder
// or none. A job is addressed either by its id, as in the nolt_queue commands, or by the fixed
// kind "vanilla", as in the start and cancel pair.
struct Folders {
    std::filesystem::path game_root;
    std::filesystem::path java_base;
};

// The two folders a queue change needs, resolved in this order.
Result<Folders> resolve_folders() {
    NOLT_TRY(auto game_root, game_root_dir());
    // Reached only when the game root was found, so if both folders fail the page sees the game
    // root's error.
    NOLT_TRY(auto java_base, java_runtime::java_base_dir());
    return Folders{std::move(game_root), std::move(java_base)};
}

}  // namespace

CommandValue nolt_install_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto root, game_root_dir());
    return downloader::install_status_json(downloader::vanilla_status_snapshot(root));
}

CommandValue nolt_start_install(const CallContext&, const Args& args) {
    NOLT_TRY(const Folders folders, resolve_folders());
    // The job's id is dropped here and the page gets null; nolt_cancel_install works by kind and
    // needs no id.
    NOLT_TRY_VOID(download_queue::submit_queue_job(folders.game_root, folders.java_base, "vanilla", args.string("version")));
    return ordered_json(nullptr);
}

CommandValue nolt_cancel_install(const CallContext&, const Args&) {
    // No result is looked at, so the answer is null whatever the call found to cancel.
    download_queue::cancel_queue_job_of_kind("vanilla");
    return ordered_json(nullptr);
}

CommandValue nolt_queue_submit(const CallContext&, const Args& args) {
    NOLT_TRY(const Folders folders, resolve_folders());
    NOLT_TRY(const std::uint32_t id, download_queue::submit_queue_job(folders.game_root, folders.java_base,
                                                                      args.string("kind"), args.string("version")));
    // This id is what nolt_queue_cancel and nolt_queue_retry take as "id".
    return ordered_json(id);
}

CommandValue nolt_queue_status(const CallContext&, const Args&) {
    NOLT_TRY(const auto jobs, download_queue::queue_jobs_snapshot());
    return download_queue::queue_jobs_json(jobs);
}

CommandValue nolt_queue_cancel(const CallContext&, const Args& args) {
    NOLT_TRY_VOID(download_queue::cancel_queue_job(args.u32("id")));
    return ordered_json(nullptr);
}

CommandValue nolt_queue_retry(const CallContext&, const Args& args) {
    NOLT_TRY(const Folders folders, resolve_folders());
    // The answer is the id the queue returns for the retry, so a page should follow that one
    // instead of relying on the id it sent.
    NOLT_TRY(const std::uint32_t id, download_queue::retry_queue_job(folders.game_root, folders.java_base, args.u32("id")));
    return ordered_json(id);
}

CommandValue nolt_queue_clear(const CallContext&, const Args&) {
    NOLT_TRY_VOID(download_queue::clear_finished_jobs());
    return ordered_json(nullptr);
}

}  // namespace nolt::app::commands
