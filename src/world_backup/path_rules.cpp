#include "world_backup/path_rules.hpp"

#include "core/safe_name.hpp"

#include <string>

namespace nolt::world_backup {
namespace {

// Unicode code points of UTF-8 text: every byte that does not continue a sequence.
std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Calls `each` with every '/'-separated segment (empty ones too) until it
// answers false; the count of segments seen.
template <class Each>
std::size_t for_each_segment(std::string_view path, Each&& each) {
    std::size_t seen = 0;
    for (;;) {
        const std::size_t slash = path.find('/');
        ++seen;
        if (!each(path.substr(0, slash))) return seen;
        if (slash == std::string_view::npos) return seen;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

bool is_valid_name_segment(std::string_view name) {
    if (name == "." || name == "..") return false;
    // The portable rule refuses text that is not UTF-8, so counting code points after it is sound.
    return is_portable_file_name(name) && code_points(name) <= kMaxNameChars;
}

bool is_valid_backup_path(std::string_view path) {
    if (path.size() > kMaxPathBytes) return false;
    bool valid = true;
    for_each_segment(path, [&](std::string_view segment) {
        valid = is_valid_name_segment(segment);
        return valid;
    });
    return valid && for_each_segment(path, [](std::string_view) { return true; }) <= kMaxPathSegments;
}

Result<std::filesystem::path> join_backup_path(const std::filesystem::path& root, std::string_view path) {
    if (!is_valid_backup_path(path)) return fail(kBadBackupPathMessage);
    std::filesystem::path joined = root;
    for_each_segment(path, [&](std::string_view segment) {
        joined /= std::string(segment);
        return true;
    });
    return joined;
}

}  // namespace nolt::world_backup
