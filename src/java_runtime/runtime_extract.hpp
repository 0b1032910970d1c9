// The second half of a Temurin install: the verified package is checked entry
// by entry, unpacked into the staging folder, moved into place as the new
// runtime folder and verified there.
#pragma once
#include "core/result.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_archive.hpp"
#include "java_runtime/temurin_release.hpp"

#include <filesystem>
#include <string>

namespace nolt::java_runtime {

inline constexpr std::size_t kMaxArchiveEntries = 3'500;

struct RuntimePlacement {
    std::filesystem::path java_dir;           // D
    std::filesystem::path extraction_folder;  // the staging folder's "java", empty
    std::string runtime_folder_name;          // R-T-P, the receipt's `folder`
    int major = 21;
    const TemurinPackage& package;
    const platform::TargetSystem& target;
};

// Links inside the package (tar packages carry them) are never created: a
// symbolic link whose relative target, or a hard link whose target, names a
// regular file of the package inside the root folder becomes a copy of that
// file; every other link is left out. A ZIP's link entries are refused by the
// entry check.
Result<void> extract_and_place_runtime(RuntimeArchive& archive, const RuntimePlacement& placement);

// Its first part: every entry checked, then unpacked into the extraction
// folder, the release file checked and the receipt built; nothing is moved.
Result<Receipt> unpack_runtime(RuntimeArchive& archive, const RuntimePlacement& placement);

}  // namespace nolt::java_runtime
