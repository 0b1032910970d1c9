// Temporary files that are renamed over their target when complete: their
// names, and a guard that removes one a failed write leaves behind.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <utility>

namespace nolt {

// `<name>.nolt-part-<pid>-<unix ns>-<counter>` in the target's folder. The
// counter is process-wide, so two names of one process never repeat. Creates
// nothing; fails with "Nieprawidłowy plik." when the target has no file name.
Result<std::filesystem::path> temp_sibling_path(const std::filesystem::path& target);

// Removes the temporary file at the end of its scope unless it was kept
// (renamed into place).
class TempFileGuard {
public:
    explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace nolt
