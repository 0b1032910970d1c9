// The second half of a Temurin install: the verified package, opened as a
// ZIP archive, is checked entry by entry, unpacked into the staging folder,
// moved into place as the new runtime folder and verified there.
#pragma once
#include "core/result.hpp"
#include "java_runtime/temurin_release.hpp"

#include <filesystem>
#include <string>

struct zip;

namespace nolt::java_runtime {

inline constexpr std::size_t kMaxArchiveEntries = 3'500;

struct RuntimePlacement {
    std::filesystem::path java_dir;           // D
    std::filesystem::path extraction_folder;  // the staging folder's "java", empty
    std::string runtime_folder_name;          // R-T-P, the receipt's `folder`
    int major = 21;
    const TemurinPackage& package;
};

Result<void> extract_and_place_runtime(struct zip& archive, const RuntimePlacement& placement);

}  // namespace nolt::java_runtime
