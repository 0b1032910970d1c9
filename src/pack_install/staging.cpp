#include "pack_install/staging.hpp"

#include "core/text.hpp"
#include "platform/file_system.hpp"

#include <chrono>
#include <unistd.h>

namespace nolt::pack_install {
namespace {

constexpr const char* kClockBefore1970Message = "Zegar systemowy wskazuje datę sprzed 1970 roku.";

}  // namespace

std::string staging_folder_name(std::uint64_t process_id, std::uint64_t unix_nanoseconds) {
    return fill_template("{}{}-{}", {kStagingPrefix, std::to_string(process_id), std::to_string(unix_nanoseconds)});
}

bool entry_is_there(const std::filesystem::path& path) {
    const auto type = platform::entry_type(nullptr, path);
    return type && *type != platform::EntryType::absent;
}

Result<StagingFolder> StagingFolder::create(const std::filesystem::path& instances) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    if (nanoseconds < 0) return fail(kClockBefore1970Message);
    const auto path = instances / staging_folder_name(static_cast<std::uint64_t>(::getpid()),
                                                      static_cast<std::uint64_t>(nanoseconds));
    const auto made = platform::make_directory(nullptr, path);
    if (!made) return fail(made.error().text());
    // Someone else's entry of that name is not ours to fill or remove.
    if (!*made) return fail(std::error_code(EEXIST, std::generic_category()).message());
    return StagingFolder(path);
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)), owned_(other.owned_) {
    other.owned_ = false;
}

StagingFolder::~StagingFolder() {
    if (owned_) platform::remove_tree_quietly(path_);
}

Result<void> StagingFolder::move_into_place(const std::filesystem::path& target) {
    const auto moved = platform::rename_no_replace(path_, target);
    if (!moved) {
        // An entry that appeared at the target after the last look.
        if (moved.error().kind == platform::FsError::Kind::exists) return fail(kTargetInstanceExistsMessage);
        return fail(moved.error().text());
    }
    owned_ = false;
    return {};
}

}  // namespace nolt::pack_install
