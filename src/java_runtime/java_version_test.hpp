// The java -version test: the runtime's java.exe is started in a cleaned
// environment with a time limit, and must say it is the wanted major.
#pragma once
#include "core/result.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace nolt::java_runtime {

inline constexpr std::chrono::milliseconds kJavaTestTimeLimit{15'000};
inline constexpr std::chrono::milliseconds kJavaTestPollInterval{80};
inline constexpr std::size_t kJavaTestOutputScalars = 1'800;

// Runs `java_exe -version` in `runtime_folder`; on success the first 1,800
// characters of its output (standard output, then standard error). A set
// `cancel`, or the time limit, kills the process and all it started.
Result<std::string> run_java_version_test(const std::filesystem::path& java_exe,
                                          const std::filesystem::path& runtime_folder, int major,
                                          const std::atomic<bool>& cancel);

// Whether the output of a finished test confirms `major`: exit code 0 and a
// line holding `version "21.` (`version "1.8.` for 8).
bool java_version_output_confirms(const std::string& output, int exit_code, int major);

// The variables left out of the environment of every Java the launcher starts
// (options that would change what the runtime reports or loads), in order.
const std::vector<std::string>& java_removed_environment();

#ifdef NOLT_TEST_HOOKS
// Shortens the time limit for tests; zero restores the real one.
void set_java_test_time_limit_for_tests(std::chrono::milliseconds limit);
#endif

}  // namespace nolt::java_runtime
