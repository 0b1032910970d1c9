/*
 * Runs one Java job and turns its result into the shared Java state, and gives the download queue
 * the callbacks it drives such jobs through. The state is process-wide: prepare resets it, the job
 * changes it and snapshot reads it for one folder. Install and check share one path, so failure,
 * cancellation and the release of the running flag are handled once.
 */
#include "java_runtime/java_operation.hpp"

#include "core/text.hpp"
#include "download_queue/phase_work.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_check.hpp"
#include "java_runtime/temurin_install.hpp"

namespace nolt::java_runtime {
namespace {

constexpr const char* kNoInstallation = "Nie znaleziono instalacji Java NOLT.";
constexpr const char* kOperationCancelled = "Anulowano operację Java.";
constexpr const char* kUnexpectedFailure = "Nieoczekiwany błąd operacji Java.";

Result<void> check_installed_runtime(const std::filesystem::path& java_dir, const platform::TargetSystem& target) {
    NOLT_TRY(const std::optional<Receipt> receipt, read_java_receipt(java_dir, target));
    // No receipt is a successful read without a value, so it needs its own failure here; a receipt
    // that cannot be read has already returned its own error.
    if (!receipt) return fail(kNoInstallation);
    return verify_java_runtime(java_dir, *receipt, false, target);
}

// Clears the running flag however the body leaves, after the final state.
struct RunningFlagRelease {
    ~RunningFlagRelease() { java_running_flag().store(false, std::memory_order_release); }
};

}  // namespace

void run_java_operation(const std::filesystem::path& java_dir, bool download, const platform::TargetSystem& target) {
    // Declared first so that it is destroyed last: by the time the flag reads false, the final
    // state has been written. Clearing it sooner would let a new job's state be overwritten by
    // this one.
    const RunningFlagRelease release;
    Result<void> outcome;
    try {
        outcome = download ? install_temurin_runtime(java_dir, target) : check_installed_runtime(java_dir, target);
    } catch (...) {
        // A thread body must not end the process; the page gets a failure.
        outcome = fail(kUnexpectedFailure);
    }
    if (outcome) return;
    // Read only after a failure: a job that succeeds despite a late cancel keeps its success, and
    // a failure while the flag is set is shown as cancelled, its own error text dropped.
    const bool cancelled = java_cancel_flag().load();
    update_java_state([&](JavaStatus& s) {
        s.state = cancelled ? "cancelled" : "error";
        s.message = cancelled ? kOperationCancelled : outcome.error();
    });
}

void register_java_queue_work() {
    download_queue::JavaWork work;
    // The queue keeps plain pointers to the flags, which works because both are allocated once and
    // never freed.
    work.flags = {&java_running_flag(), &java_cancel_flag()};
    work.base_dir = [] { return java_base_dir(); };
    work.dir_for_major = [](const std::filesystem::path& base, const std::string& major) {
        return java_dir_for_major(base, major);
    };
    work.prepare = [](const std::filesystem::path& java_dir, const std::string& message) {
        update_java_state([&](JavaStatus& s) {
            // Starting from a fresh record drops the version, counts and test output of the
            // previous job.
            s = JavaStatus{};
            s.state = "preparing";
            s.message = message;
            s.root = path_text(java_dir);
        });
    };
    work.fail_start = [](const std::string& error_text) {
        update_java_state([&](JavaStatus& s) {
            s.state = "error";
            s.message = error_text;
        });
    };
    work.snapshot = [](const std::filesystem::path& java_dir) {
        const JavaStatus s = java_status_snapshot(java_dir);
        return download_queue::JavaProgress{s.state, s.message, s.files_done, s.files_total, s.bytes_done, s.bytes_total};
    };
    work.run = [](const std::filesystem::path& java_dir, bool install) {
        run_java_operation(java_dir, install, platform::game_target_system());
    };
    download_queue::register_java_work(std::move(work));
}

}  // namespace nolt::java_runtime
