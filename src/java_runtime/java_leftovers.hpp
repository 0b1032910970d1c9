// What a killed install leaves in a Java folder, reclaimed by the next
// install of that Java: staging folders ("installing-" + a runtime folder
// name) and runtime folders that were placed but never named by a receipt.
#pragma once
#include "platform/target_system.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace nolt::java_runtime {

// The parts of a runtime folder name as the install makes it:
// `<release>-<unix ms>-<pid>`, the release one of `major`.
struct RuntimeFolderName {
    std::uint64_t millis = 0;
    std::uint32_t pid = 0;
};
std::optional<RuntimeFolderName> parse_runtime_folder_name(std::string_view name, int major);

// Removes, in `java_dir`, every folder of the install's own naming that a run
// which is over left behind:
// - each staging folder;
// - each runtime folder that no receipt names and that is newer than the one
//   the receipt names (or any, without a receipt); with a receipt that cannot
//   be read no runtime folder is touched.
// Links, files and other names are left alone, and so is anything of a
// process that still exists. The count of folders removed.
// The receipt is read as one for a runtime of `target`.
std::size_t reclaim_java_leftovers(const std::filesystem::path& java_dir, const platform::TargetSystem& target);

}  // namespace nolt::java_runtime
