/*
 * Keeps the two process-wide flags and the single status record of a vanilla install, resets that
 * record before a run, and hands out copies that become the JSON reply. The flags are atomics read
 * without a lock, while the record is reached through its guard.
 */
#include "downloader/install_status.hpp"

#include "core/text.hpp"
#include "downloader/flags.hpp"

namespace nolt::downloader {
namespace {

constexpr const char* kPreparingMessage = "Pobieranie manifestu i indeksu zasobów…";

}  // namespace

std::atomic<bool>& vanilla_running_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& vanilla_cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

Guarded<VanillaState>& vanilla_state() { return process_wide<VanillaState>(); }

InstallStatus vanilla_status_snapshot(const std::filesystem::path& game_root) {
    InstallStatus copy;
    if (auto state = vanilla_state().lock("")) copy = (*state)->status;
    // Set on the copy and not on the record, so the root is filled in even before a first run or
    // when the lock gave nothing.
    copy.root = path_text(game_root);
    return copy;
}

void begin_vanilla_status(const std::filesystem::path& game_root, const std::string& version) {
    auto state = vanilla_state().lock("");
    if (!state) return;
    InstallStatus& s = (*state)->status;
    // The workers add to the counters with +=, so totals left from an earlier run would carry over
    // without this reset.
    s = InstallStatus{};
    s.state = "preparing";
    s.version = version;
    s.message = kPreparingMessage;
    s.root = path_text(game_root);
}

nlohmann::ordered_json install_status_json(const InstallStatus& status) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["state"] = status.state;
    out["version"] = status.version;
    out["message"] = status.message;
    out["filesTotal"] = status.files_total;
    out["filesDone"] = status.files_done;
    out["bytesTotal"] = status.bytes_total;
    out["bytesDone"] = status.bytes_done;
    out["downloaded"] = status.downloaded;
    out["transferred"] = status.transferred;
    out["root"] = status.root;
    return out;
}

}  // namespace nolt::downloader
