// Where the managed Java runtimes live: one folder per Java major under
// <app data>/runtime, beside the game root.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt::java_runtime {

// <app data>/runtime/java-21, the folder of Java 21. Only computed.
Result<std::filesystem::path> java_base_dir();

// The folder of a Java major given as text: "" or "21" the base folder, "8"
// and "17" its siblings java-8 and java-17; any other text is refused.
Result<std::filesystem::path> java_dir_for_major(const std::filesystem::path& base_dir, std::string_view major);

// The major a Java folder stands for, from its last name: java-8 gives 8,
// java-17 gives 17, anything else 21.
int java_major_from_dir(const std::filesystem::path& java_dir);

}  // namespace nolt::java_runtime
