// The folder a pack install builds its new instance in, beside the other
// instances: created new under a name no instance id can take, moved into
// place as a whole only while nothing is at the target, and otherwise removed
// with everything in it.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nolt::pack_install {

inline constexpr const char* kTargetInstanceExistsMessage = "Instancja docelowa już istnieje.";
inline constexpr std::string_view kStagingPrefix = "pack-stage-";

// "pack-stage-<process id>-<nanoseconds since 1970>".
std::string staging_folder_name(std::uint64_t process_id, std::uint64_t unix_nanoseconds);

// Whether anything is at `path` (the entry itself, a link included); an entry
// that cannot be looked at counts as absent.
bool entry_is_there(const std::filesystem::path& path);

class StagingFolder {
public:
    // Creates the folder (one level, which must not exist yet) in `instances`.
    static Result<StagingFolder> create(const std::filesystem::path& instances);

    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    StagingFolder& operator=(StagingFolder&&) = delete;
    // Removes the folder and what it holds, unless it was moved into place.
    ~StagingFolder();

    const std::filesystem::path& path() const { return path_; }
    // Renames the folder to `target` only while nothing is there; from then on
    // it is the target's and is no longer removed.
    Result<void> move_into_place(const std::filesystem::path& target);

private:
    explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
    bool owned_ = true;
};

}  // namespace nolt::pack_install
