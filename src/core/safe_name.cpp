/*
 * Decides from the text alone whether a string may serve as a file or folder name. One rule
 * accepts a fixed set of ASCII bytes, the other decodes UTF-8 and rejects particular code points.
 * Both end by cutting the name at its first dot, uppercasing that stem and looking it up among the
 * device names; the Unicode rule also trims the stem and searches a second table. Nothing here
 * touches the disk or keeps state.
 */
#include "core/safe_name.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nolt {
namespace {

// Windows device names, kept on every system so data folders stay portable.
constexpr std::array<std::string_view, 22> kReservedStems = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};
// Windows also treats these as devices; ¹ ² ³ are U+00B9, U+00B2, U+00B3.
constexpr std::array<std::string_view, 8> kReservedFileNameStems = {
    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9",
    "LPT\xC2\xB2", "LPT\xC2\xB3", "CONIN$",      "CONOUT$",
};

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& names) {
    for (std::string_view name : names) {
        if (text == name) return true;
    }
    return false;
}

// Without a dot, find gives npos and substr keeps the whole name. "nul.tar.gz" gives "nul", while
// ".nul" gives an empty stem, which matches no reserved name.
std::string_view stem_of(std::string_view name) { return name.substr(0, name.find('.')); }

bool is_strict_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

bool is_forbidden_character(UChar32 c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return true;
        default:
            return false;
    }
}

// The stem with trailing White_Space removed (the property, as ICU knows it).
std::string_view trim_trailing_white_space(std::string_view stem) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
    auto end = static_cast<int32_t>(stem.size());
    while (end > 0) {
        int32_t at = end;
        UChar32 c = 0;
        // U8_PREV steps at back over one code point and makes c negative for malformed bytes. end
        // follows only after white space, so the cut stays on a character boundary: "CON" plus
        // U+00A0 loses both bytes of that last character.
        U8_PREV(bytes, 0, at, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = at;
    }
    return stem.substr(0, static_cast<std::size_t>(end));
}

}  // namespace

bool is_safe_path_segment(std::string_view segment) {
    if (segment.empty() || segment.size() > kMaxSegmentBytes) return false;
    if (segment == "." || segment == ".." || segment.back() == '.') return false;
    for (char c : segment) {
        if (!is_strict_byte(c)) return false;
    }
    return !is_one_of(ascii_upper(stem_of(segment)), kReservedStems);
}

bool any_bad_segment(std::string_view text, char separator) {
    for (;;) {
        // "a//b" yields "a", "" and "b", and the empty piece fails; an empty text is one empty
        // piece and fails too.
        const std::size_t at = text.find(separator);
        if (!is_safe_path_segment(text.substr(0, at))) return true;
        if (at == std::string_view::npos) return false;
        text.remove_prefix(at + 1);
    }
}

bool is_safe_file_name(std::string_view name) { return name.size() <= kMaxSegmentBytes && is_portable_file_name(name); }

bool is_portable_file_name(std::string_view name) {
    if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || is_forbidden_character(c)) return false;  // c < 0: not UTF-8
    }
    // Trimming comes before the lookup so that "con .txt" is compared as "CON". Uppercasing leaves
    // bytes above 0x7F alone, so the superscript digits still match their table entries.
    const std::string stem = ascii_upper(trim_trailing_white_space(stem_of(name)));
    return !is_one_of(stem, kReservedStems) && !is_one_of(stem, kReservedFileNameStems);
}

}  // namespace nolt
