/*
 * Holds the one record of the Java operation behind a lock, along with the running and cancel
 * flags, and works out how the record reads for a given folder. Changes go through a callback run
 * under the lock; readers get a copy, and receipt details are filled into that copy alone.
 */
#include "java_runtime/java_status.hpp"

#include "core/guarded.hpp"
#include "core/text.hpp"
#include "java_runtime/receipt.hpp"
#include "platform/target_system.hpp"

namespace nolt::java_runtime {
namespace {

constexpr const char* kSavedInstallation = "Znaleziono zapisaną instalację Java. Sprawdź pliki przed użyciem.";

}  // namespace

Guarded<JavaStatus>& java_state() { return process_wide<JavaStatus>(); }

void java_state_init() { (void)java_state(); }

void update_java_state(const std::function<void(JavaStatus&)>& change) {
    auto held = java_state().lock(kPoisonedLockMessage);
    if (held) change(**held);
}

std::atomic<bool>& java_running_flag() {
    // Never freed, so a thread still running while the process exits can go on using the flag.
    static auto* flag = new std::atomic<bool>(false);
    return *flag;
}

std::atomic<bool>& java_cancel_flag() {
    static auto* flag = new std::atomic<bool>(false);
    return *flag;
}

JavaStatus java_status_snapshot(const std::filesystem::path& java_dir) {
    // When the lock is poisoned the default record stands in, so the folder reads as idle and its
    // receipt is still looked up.
    JavaStatus copy = java_state().snapshot(kPoisonedLockMessage).value_or(JavaStatus{});
    const std::string root = path_text(java_dir);
    if (copy.root != root) copy = JavaStatus{};
    copy.root = root;
    // Only an idle record leads to the disk; while a job runs, or after it ends, its own state
    // wins over the receipt.
    if (copy.state != "idle") return copy;

    const platform::TargetSystem& target = platform::game_target_system();
    auto receipt = read_java_receipt(java_dir, target);
    if (!receipt) {
        copy.state = "error";
        copy.message = receipt.error();
    } else if (*receipt) {
        const Receipt& r = **receipt;
        copy.state = "saved";
        copy.version = r.version;
        copy.installed_path = path_text(java_dir / r.folder / target.java_executable);
        copy.archive_sha256 = r.archive_sha256;
        copy.message = kSavedInstallation;
        // Only the total is set: reading the receipt checks none of the installed files, so
        // files_done is left as it is.
        copy.files_total = r.files.size();
    }
    return copy;
}

nlohmann::ordered_json java_status_json(const JavaStatus& s) {
    nlohmann::ordered_json out;
    out["state"] = s.state;
    out["message"] = s.message;
    out["root"] = s.root;
    out["version"] = s.version;
    out["installedPath"] = s.installed_path;
    out["archiveSha256"] = s.archive_sha256;
    out["bytesDone"] = s.bytes_done;
    out["bytesTotal"] = s.bytes_total;
    out["filesDone"] = s.files_done;
    out["filesTotal"] = s.files_total;
    out["testOutput"] = s.test_output;
    // Which system the runtimes are installed for, for the view to name.
    out["target"] = platform::game_target_system().label;
    return out;
}

}  // namespace nolt::java_runtime
