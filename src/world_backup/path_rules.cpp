#include "world_backup/path_rules.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nolt::world_backup {
namespace {

constexpr std::array<std::string_view, 30> kReservedStems = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6",    "COM7",     "COM8",
    "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8",   "LPT9",    "COM\u00B9", "COM\u00B2",
    "COM\u00B3", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3", "CONIN$", "CONOUT$"};

bool is_forbidden(UChar32 c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return true;
        default:
            return false;
    }
}

// The text before the first '.', without its trailing Unicode white space.
std::string_view stem_of(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
    auto end = static_cast<int32_t>(stem.size());
    while (end > 0) {
        int32_t at = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, at, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = at;
    }
    return stem.substr(0, static_cast<std::size_t>(end));
}

bool is_reserved_stem(std::string_view stem) {
    std::string upper(stem);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::string_view reserved : kReservedStems) {
        if (upper == reserved) return true;
    }
    return false;
}

}  // namespace

bool is_valid_name_segment(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    std::size_t chars = 0;
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // Text that is not UTF-8 holds no valid character to count.
        if (c < 0 || ++chars > kMaxNameChars) return false;
        if (is_forbidden(c)) return false;
    }
    return !is_reserved_stem(stem_of(name));
}

bool is_valid_backup_path(std::string_view path) {
    if (path.size() > kMaxPathBytes) return false;
    std::size_t segments = 0;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (++segments > kMaxPathSegments) return false;
        if (!is_valid_name_segment(path.substr(start, slash == std::string_view::npos ? slash : slash - start))) {
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

Result<std::filesystem::path> join_backup_path(const std::filesystem::path& root, std::string_view path) {
    if (!is_valid_backup_path(path)) return fail(kBadBackupPathMessage);
    std::filesystem::path joined = root;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        joined /= std::string(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return joined;
        start = slash + 1;
    }
}

}  // namespace nolt::world_backup
