#include "core/temp_sibling.hpp"

#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

#include <atomic>
#include <cstdint>
#include <string>

namespace nolt {
namespace {

constexpr const char* kInvalidFileMessage = "Nieprawidłowy plik.";

std::atomic<std::uint64_t>& temp_name_counter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Nanoseconds since 1970 as decimal text, without leading zeros; written from
// the two halves so no range limit applies.
std::string nanoseconds_text(const platform::UnixTime& time) {
    if (time.seconds == 0) return std::to_string(time.nanoseconds);
    std::string fraction = std::to_string(time.nanoseconds);
    return std::to_string(time.seconds) + std::string(9 - fraction.size(), '0') + fraction;
}

}  // namespace

Result<std::filesystem::path> temp_sibling_path(const std::filesystem::path& target) {
    // A path ending in a separator, "." or ".." (or a bare root) names no file.
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return fail(kInvalidFileMessage);
    NOLT_TRY(const platform::UnixTime now, platform::unix_time_now());
    const std::uint32_t pid = platform::current_process_id();
    const std::uint64_t count = temp_name_counter().fetch_add(1);
    std::string temp_name = name.native();
    temp_name += ".nolt-part-" + std::to_string(pid) + "-" + nanoseconds_text(now) + "-" + std::to_string(count);
    return target.parent_path() / temp_name;
}

TempFileGuard::~TempFileGuard() {
    if (!kept_) platform::remove_file_quietly(path_);
}

}  // namespace nolt
