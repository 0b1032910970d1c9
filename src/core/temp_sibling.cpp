/*
 * Builds names for temporary files beside their target, and later recognises and removes those
 * whose process has gone. A name carries the target's file name, a marker, the process id, a
 * timestamp and a counter; the parser takes the same layout apart to find the owner. The sweep
 * deletes a regular file only when its owner is another process that no longer exists, and the
 * guard deletes its own file on destruction unless it is marked as kept.
 */
#include "core/temp_sibling.hpp"

#include "core/text.hpp"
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

}  // namespace

std::string nanoseconds_text(const platform::UnixTime& time) {
    if (time.seconds == 0) return std::to_string(time.nanoseconds);
    std::string fraction = std::to_string(time.nanoseconds);
    // The nanoseconds are padded to nine digits so the joined text reads as one number: 5 s and 42
    // ns give "5000000042", not "542". They must stay below one billion, or the padding length
    // would wrap.
    return std::to_string(time.seconds) + std::string(9 - fraction.size(), '0') + fraction;
}

Result<std::filesystem::path> temp_sibling_path(const std::filesystem::path& target) {
    // A path ending in a separator, "." or ".." (or a bare root) names no file.
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return fail(kInvalidFileMessage);
    NOLT_TRY(const platform::UnixTime now, platform::unix_time_now());
    const std::uint32_t pid = platform::current_process_id();
    // Keeps names apart when two threads get the same clock reading.
    const std::uint64_t count = temp_name_counter().fetch_add(1);
    std::string temp_name = name.native();
    temp_name += ".nolt-part-" + std::to_string(pid) + "-" + nanoseconds_text(now) + "-" + std::to_string(count);
    return target.parent_path() / temp_name;
}

std::optional<std::uint32_t> temp_sibling_owner(std::string_view file_name) {
    constexpr std::string_view kMarker = ".nolt-part-";
    // The last marker counts, since the target's own name may contain one.
    // "a.jar.nolt-part-812-5000000042-3" leaves "812-5000000042-3" and gives owner 812.
    const std::size_t marker = file_name.rfind(kMarker);
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    const std::string_view rest = file_name.substr(marker + kMarker.size());
    const std::size_t first = rest.find('-');
    const std::size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto pid = parse_decimal(rest.substr(0, first));
    if (!pid || *pid > UINT32_MAX || !parse_decimal(rest.substr(first + 1, second - first - 1)) ||
        !parse_decimal(rest.substr(second + 1))) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*pid);
}

bool is_abandoned_temp_name(std::string_view file_name) {
    const auto owner = temp_sibling_owner(file_name);
    // A reused process id makes a stale file look owned, so it stays until that process ends too.
    return owner && *owner != platform::current_process_id() && !platform::process_exists(*owner);
}

std::size_t remove_abandoned_temp_files(const platform::Fd& folder) {
    auto names = platform::folder_entry_names(folder);
    if (!names) return 0;
    std::size_t removed = 0;
    for (const std::string& name : *names) {
        if (!is_abandoned_temp_name(name)) continue;
        auto type = platform::entry_type(&folder, name);
        // The name alone is not enough: an entry of another type that happens to match is left in
        // place.
        if (!type || *type != platform::EntryType::regular_file) continue;
        if (platform::remove_file_quietly(folder, name)) ++removed;
    }
    return removed;
}

std::size_t remove_abandoned_temp_files(const std::filesystem::path& folder) {
    auto open = platform::open_directory(nullptr, folder);
    return open ? remove_abandoned_temp_files(*open) : 0;
}

TempFileGuard::~TempFileGuard() {
    if (kept_) return;
    if (folder_) {
        platform::remove_file_quietly(*folder_, path_);
    } else {
        platform::remove_file_quietly(path_);
    }
}

}  // namespace nolt
