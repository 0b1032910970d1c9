// Temporary files that are renamed over their target when complete: their
// names, and a guard that removes one a failed write leaves behind.
#pragma once
#include "core/result.hpp"
#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace nolt {

// Nanoseconds since 1970 as decimal text, without leading zeros; written from
// the two halves so no range limit applies.
std::string nanoseconds_text(const platform::UnixTime& time);

// `<name>.nolt-part-<pid>-<unix ns>-<counter>` in the target's folder. The
// counter is process-wide, so two names of one process never repeat. Creates
// nothing; fails with "Nieprawidłowy plik." when the target has no file name.
Result<std::filesystem::path> temp_sibling_path(const std::filesystem::path& target);

// The process id in a name of temp_sibling_path's form, or nothing when
// `file_name` is no such name (the target part must not be empty).
std::optional<std::uint32_t> temp_sibling_owner(std::string_view file_name);

// A temporary name left by a run that is over: of temp_sibling_path's form,
// made by another process that no longer exists.
bool is_abandoned_temp_name(std::string_view file_name);

// Removes the regular files of an open folder (not links, not folders,
// nothing below it) whose names are abandoned temporary names; the count of
// files removed.
std::size_t remove_abandoned_temp_files(const platform::Fd& folder);
// The same for the folder at `folder`, which must not be a link; a missing
// folder is fine.
std::size_t remove_abandoned_temp_files(const std::filesystem::path& folder);

// Removes the temporary file at the end of its scope unless it was kept
// (renamed into place).
class TempFileGuard {
public:
    explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    // The entry `name` of an open folder.
    TempFileGuard(std::shared_ptr<const platform::Fd> folder, std::filesystem::path name)
        : folder_(std::move(folder)), path_(std::move(name)) {}
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::shared_ptr<const platform::Fd> folder_;
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace nolt
