// Commands of the Fabric and Quilt loaders. Installs run as download-queue
// jobs; these commands read the Fabric status, queue or cancel a Fabric job,
// and inspect an installation.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "download_queue/queue.hpp"
#include "fabric/fabric.hpp"
#include "java_runtime/java_folders.hpp"
#include "loader/install.hpp"
#include "loader/loader_status.hpp"
#include "quilt/quilt.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

namespace {

using Inspect = Result<loader::LoaderInspection> (*)(const std::filesystem::path&, std::string_view);

Result<BlockingBody> inspect(Inspect verify, const Args& args) {
    NOLT_TRY(std::filesystem::path game_root, game_root_dir());
    return BlockingBody([verify, game_root = std::move(game_root), game = args.string("game")]() -> CommandValue {
        NOLT_TRY(const auto inspection, verify(game_root, game));
        return loader::loader_inspection_json(inspection);
    });
}

}  // namespace

CommandValue nolt_fabric_status(const CallContext&, const Args&) {
    return loader::loader_status_json(loader::loader_state_snapshot(loader::fabric_spec()));
}

CommandValue nolt_fabric_start(const CallContext&, const Args& args) {
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto java_base, java_runtime::java_base_dir());
    // An active Fabric job for this version stands; the page finds it in the queue.
    NOLT_TRY_VOID(download_queue::submit_queue_job(game_root, java_base, "fabric", args.string("game")));
    return ordered_json(nullptr);
}

CommandValue nolt_fabric_cancel(const CallContext&, const Args&) {
    download_queue::cancel_queue_job_of_kind("fabric");
    return ordered_json(nullptr);
}

Result<BlockingBody> nolt_fabric_inspect(const CallContext&, Args args) { return inspect(fabric::verify_fabric_install, args); }

Result<BlockingBody> nolt_quilt_inspect(const CallContext&, Args args) { return inspect(quilt::verify_quilt_install, args); }

}  // namespace nolt::app::commands
