// The body of the "nolt-java" thread: one queued Java job, an install or a
// check of the runtime in one Java folder, ending in the Java state.
#pragma once
#include "platform/target_system.hpp"

#include <filesystem>

namespace nolt::java_runtime {

// Installs (`download`) or checks the runtime of `target` in `java_dir`, records
// "error"/"cancelled" on failure ("ready" comes from the verification), and
// clears the Java running flag as its very last act.
void run_java_operation(const std::filesystem::path& java_dir, bool download, const platform::TargetSystem& target);

// Hands the Java work to the download queue's job runner ("java" and
// "java-check" jobs). Safe to call more than once.
void register_java_queue_work();

}  // namespace nolt::java_runtime
