#include "core/archive_check.hpp"

#include "core/safe_name.hpp"

#include <unicode/ustring.h>
#include <vector>

namespace nolt {
namespace {

constexpr const char* kBadPathMessage = "Archiwum zawiera niedozwoloną ścieżkę.";
constexpr const char* kBadTypeMessage = "Archiwum zawiera niedozwolony typ wpisu.";
constexpr const char* kTotalTooLargeMessage = "Archiwum przekracza limit rozpakowanego rozmiaru.";
constexpr const char* kEntryTooLargeMessage = "Wpis archiwum przekracza limit rozmiaru.";
constexpr const char* kCollisionMessage = "Archiwum zawiera powtarzające się lub kolidujące ścieżki.";

constexpr std::size_t kMaxNameBytes = 512;
constexpr std::size_t kMaxSeparators = 31;  // at most 32 pieces

constexpr std::uint32_t kTypeField = 0xF000;
constexpr std::uint32_t kNonRegularBits = 0x7000;
constexpr std::uint32_t kDirectoryType = 0x4000;


bool is_safe_archive_name(std::string_view name) {
    if (name.size() > kMaxNameBytes) return false;
    std::size_t separators = 0;
    for (char c : name) separators += (c == '/') ? 1 : 0;
    if (separators > kMaxSeparators) return false;
    for (;;) {
        const std::size_t at = name.find('/');
        if (!is_safe_file_name(name.substr(0, at))) return false;
        if (at == std::string_view::npos) return true;
        name.remove_prefix(at + 1);
    }
}

bool is_allowed_type(bool is_directory, std::optional<std::uint32_t> mode, std::uint64_t size) {
    if (!is_directory) return !mode || (*mode & kNonRegularBits) == 0;
    if (size != 0) return false;
    return !mode || (*mode & kTypeField) == 0 || (*mode & kTypeField) == kDirectoryType;
}

// Records one prefix; false when it collides with one seen before.
bool record_prefix(ArchiveCheck& check, std::string_view prefix, bool is_directory, bool is_whole_name) {
    auto [it, inserted] = check.prefixes.try_emplace(unicode_lower(prefix));
    PrefixInfo& info = it->second;
    if (inserted) {
        info.written_form = std::string(prefix);
        info.is_directory = is_directory;
        info.seen_as_entry = is_whole_name;
        return true;
    }
    if (info.written_form != prefix || info.is_directory != is_directory) return false;
    if (!is_whole_name) return true;
    if (info.seen_as_entry) return false;  // the same entry twice
    info.seen_as_entry = true;
    return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t wide_length = 0;
    std::vector<UChar> wide(text.size() + 1);
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::string(text);
    // Lower-casing can lengthen a text (İ becomes i + U+0307); ask again with
    // the size ICU reports when the first buffer is short.
    std::vector<UChar> lower(static_cast<std::size_t>(wide_length) * 3 + 1);
    status = U_ZERO_ERROR;
    int32_t lower_length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(), wide_length,
                                        "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.resize(static_cast<std::size_t>(lower_length) + 1);
        status = U_ZERO_ERROR;
        lower_length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(), wide_length, "",
                                    &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    std::string out(static_cast<std::size_t>(lower_length) * 3 + 1, '\0');
    int32_t out_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, lower.data(), lower_length, &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

Result<void> check_archive_entry(ArchiveCheck& check, std::string_view name, bool is_directory,
                                 std::optional<std::uint32_t> unix_mode, std::uint64_t size,
                                 std::uint64_t max_entry_size, std::uint64_t max_total) {
    if (is_directory && name.ends_with('/')) name.remove_suffix(1);
    if (!is_safe_archive_name(name)) return fail(kBadPathMessage);
    if (!is_allowed_type(is_directory, unix_mode, size)) return fail(kBadTypeMessage);

    std::uint64_t total = 0;
    if (__builtin_add_overflow(check.unpacked_total, size, &total) || total > max_total) {
        return fail(kTotalTooLargeMessage);
    }
    check.unpacked_total = total;
    if (size > max_entry_size) return fail(kEntryTooLargeMessage);

    for (std::size_t at = name.find('/'); at != std::string_view::npos; at = name.find('/', at + 1)) {
        if (!record_prefix(check, name.substr(0, at), true, false)) return fail(kCollisionMessage);
    }
    if (!record_prefix(check, name, is_directory, true)) return fail(kCollisionMessage);
    return {};
}

bool is_archive_directory_name(std::string_view name) { return name.ends_with('/') || name.ends_with('\\'); }

std::optional<std::uint32_t> archive_unix_mode(std::uint8_t made_by, std::uint32_t external_attributes) {
    constexpr std::uint8_t kDos = 0;
    constexpr std::uint8_t kUnix = 3;
    constexpr std::uint32_t kSpecialBits = 07000;  // set-id and sticky
    if (external_attributes == 0) return std::nullopt;
    const std::uint32_t upper = external_attributes >> 16;
    if (made_by == kUnix) return upper & ~kSpecialBits;
    if (made_by == kDos) {
        // DOS attributes: 0x10 directory, 0x01 read-only.
        std::uint32_t mode = (external_attributes & 0x10) ? 040775 : 0100664;
        if (external_attributes & 0x01) mode &= 0140555;
        return mode;
    }
    if (upper != 0) return upper & ~kSpecialBits;
    return std::nullopt;
}

}  // namespace nolt
