// installed.json, the receipt of the runtime installed in one Java folder:
// the release, the package digest, the runtime folder and every file with its
// size and SHA-256. It is trusted only after the checks here.
#pragma once
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nolt::java_runtime {

inline constexpr const char* kReceiptFileName = "installed.json";
inline constexpr std::size_t kMaxRuntimeFiles = 3'500;
inline constexpr std::uint64_t kMaxRuntimeFileBytes = 268'435'456;   // 256 MiB
inline constexpr std::uint64_t kMaxRuntimeTotalBytes = 536'870'912;  // 512 MiB

struct InstalledFile {
    std::string path;  // below the runtime folder, '/'-separated
    std::string sha256;
    std::uint64_t size = 0;
};

struct Receipt {
    std::string release;         // Temurin release name
    std::string version;         // its openjdk_version
    std::string archive_sha256;  // of the downloaded package
    std::string folder;          // the runtime folder's name in the Java folder
    std::vector<InstalledFile> files;
};

// None when the Java folder has no installed.json; else the receipt, checked
// for a runtime of `target`, which must belong to the folder's own major.
Result<std::optional<Receipt>> read_java_receipt(const std::filesystem::path& java_dir,
                                                 const platform::TargetSystem& target);

// The receipt's own invariants for a runtime of `target` (reads no file).
Result<void> check_java_receipt(const Receipt& receipt, const platform::TargetSystem& target);

// The receipt as its file holds it: two-space pretty JSON, fixed key order,
// no line break at the end.
std::string java_receipt_text(const Receipt& receipt);
// Replaces installed.json in the Java folder atomically.
Result<void> write_java_receipt(const std::filesystem::path& java_dir, const Receipt& receipt);

}  // namespace nolt::java_runtime
