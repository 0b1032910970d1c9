// Commands of the managed Java runtimes. The Java work itself runs as jobs of
// the download queue; these commands read its status and queue or cancel it.
#include "app/command_handlers.hpp"
#include "core/app_paths.hpp"
#include "download_queue/queue.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_status.hpp"

namespace nolt::app::commands {

using nlohmann::ordered_json;

CommandValue nolt_java_status(const CallContext&, const Args& args) {
    NOLT_TRY(const auto base, java_runtime::java_base_dir());
    NOLT_TRY(const auto folder, java_runtime::java_dir_for_major(base, args.optional_string("major").value_or("")));
    return java_runtime::java_status_json(java_runtime::java_status_snapshot(folder));
}

CommandValue nolt_java_start(const CallContext&, const Args& args) {
    NOLT_TRY(const auto game_root, game_root_dir());
    NOLT_TRY(const auto base, java_runtime::java_base_dir());
    // Only Java 21 starts here; 8 and 17 are queued through nolt_queue_submit.
    const char* kind = args.boolean("download") ? "java" : "java-check";
    NOLT_TRY_VOID(download_queue::submit_queue_job(game_root, base, kind, ""));
    return ordered_json(nullptr);
}

CommandValue nolt_java_cancel(const CallContext&, const Args&) {
    download_queue::cancel_queue_job_of_kind("java");
    return ordered_json(nullptr);
}

}  // namespace nolt::app::commands
