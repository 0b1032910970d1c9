// The process-wide record of the Java operation, the two Java area flags, and
// how the record reads for one Java folder.
#pragma once
#include "core/guarded.hpp"
#include "java_runtime/messages.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace nolt::java_runtime {

struct JavaStatus {
    std::string state = "idle";
    std::string message = kJavaNotInstalledYet;
    std::string root;            // the Java folder the last operation worked on
    std::string version;         // from the receipt
    std::string installed_path;  // the runtime's bin/java.exe
    std::string archive_sha256;  // of the downloaded package
    std::string test_output;     // of java -version
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    std::uint64_t files_done = 0;
    std::uint64_t files_total = 0;
};

// The record (created with its initial value on first use).
Guarded<JavaStatus>& java_state();
void java_state_init();
// Applies `change` under the record's lock; skipped when the lock is poisoned.
void update_java_state(const std::function<void(JavaStatus&)>& change);

// At most one Java operation at a time; cleared as the operation's last act.
std::atomic<bool>& java_running_flag();
// Asks the running Java operation to stop.
std::atomic<bool>& java_cancel_flag();

// The record as it reads for `java_dir`: an operation on another folder reads
// as nothing known, and an idle folder shows its receipt ("saved") if any.
// Never changes the record.
JavaStatus java_status_snapshot(const std::filesystem::path& java_dir);

// The reply of nolt_java_status, keys in their fixed order.
nlohmann::ordered_json java_status_json(const JavaStatus& status);

}  // namespace nolt::java_runtime
