// Whether the runtime in one Java folder is exactly the build its receipt
// describes, and whether it runs: every file walked and hashed, the Temurin
// release file checked, then the java -version test.
#pragma once
#include "core/result.hpp"
#include "java_runtime/receipt.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace nolt::java_runtime {

inline constexpr std::size_t kMaxRuntimeTreeEntries = 7'000;

// Checks the runtime of `target` named by `receipt` in `java_dir` and writes
// the Java state ("verifying", "testing", "ready"); with `write_receipt` it also stores
// the receipt once the test has passed. Failures leave the state as it was
// last set and return the message.
Result<void> verify_java_runtime(const std::filesystem::path& java_dir, const Receipt& receipt, bool write_receipt,
                                 const platform::TargetSystem& target);

// Walks one folder of the runtime (`relative` is its path inside it, empty for
// the runtime folder): refuses links, odd names, too many entries and every
// file not in `expected` (receipt paths with A-Z lower-cased).
Result<void> walk_java_tree(const std::filesystem::path& folder, const std::string& relative,
                            const std::set<std::string>& expected, std::size_t& entry_count);

// The runtime's `release` file must name the major and Eclipse Adoptium.
Result<void> check_java_release_file(const std::filesystem::path& runtime_folder, int major);

}  // namespace nolt::java_runtime
