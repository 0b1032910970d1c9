/*
 * Checks the managed Java under a process-wide busy flag. check_managed_java takes the flag,
 * resets the shared Java state, runs verify and writes its failure into that state. verify goes
 * from the receipt to the runtime's files and then to the executable, and stops at the first
 * failure.
 */
#include "game_launch/java_check.hpp"

#include "core/plain_files.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_check.hpp"

#include <optional>

namespace nolt::game_launch {
namespace {

constexpr const char* kNoJavaExe = "Brak java.exe.";

// The Java busy flag, cleared however the check leaves.
struct JavaFlagRelease {
    // Pairs with the acquire exchange in check_managed_java, so the next holder sees what this one
    // wrote.
    ~JavaFlagRelease() { java_runtime::java_running_flag().store(false, std::memory_order_release); }
};

Result<ManagedJava> verify(const std::filesystem::path& java_dir, const platform::TargetSystem& target) {
    NOLT_TRY(const std::optional<java_runtime::Receipt> receipt, java_runtime::read_java_receipt(java_dir, target));
    if (!receipt) return fail(std::string(kNoManagedJava));
    NOLT_TRY_VOID(java_runtime::verify_java_runtime(java_dir, *receipt, false, target));
    NOLT_TRY(std::filesystem::path java_exe, join_safe_relative_path(java_dir / receipt->folder, target.java_executable));
    NOLT_TRY(const bool present, check_plain_file_or_absent(java_exe));
    if (!present) return fail(kNoJavaExe);
    return ManagedJava{receipt->version, std::move(java_exe)};
}

}  // namespace

Result<ManagedJava> check_managed_java(const std::filesystem::path& java_dir, const platform::TargetSystem& target) {
    // exchange returns the old value, so of two callers only the one that saw false goes on. The
    // guard is made after this line; a refused caller thus neither clears a flag it does not own
    // nor resets the state of the running operation.
    if (java_runtime::java_running_flag().exchange(true, std::memory_order_acquire)) return fail(std::string(kWaitForJava));
    const JavaFlagRelease release;
    java_runtime::java_cancel_flag().store(false);
    java_runtime::update_java_state([&](java_runtime::JavaStatus& s) {
        s = java_runtime::JavaStatus{};
        s.root = path_text(java_dir);
    });
    auto checked = verify(java_dir, target);
    if (!checked) {
        java_runtime::update_java_state([&](java_runtime::JavaStatus& s) {
            s.state = "error";
            s.message = checked.error();
        });
    }
    return checked;
}

}  // namespace nolt::game_launch
