// Byte-level text rules the modules share: UTF-8 checks and repair for texts
// shown to the player, ASCII lower case, and "{}" message templates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace nolt {

bool is_valid_utf8(std::string_view bytes);
// Each byte that starts no valid UTF-8 sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The first `count` Unicode scalar values of valid UTF-8 text.
std::string first_scalars(std::string_view text, std::size_t count);
// A path as UTF-8 text for a status record, repaired as lossy_utf8 does.
std::string path_text(const std::filesystem::path& path);
// Valid UTF-8 text without the Unicode White_Space characters at either end.
std::string trim_white_space(std::string_view text);
// ASCII decimal digits (at least one, nothing else) as a number, or nothing
// when they are not or the value does not fit 64 bits.
std::optional<std::uint64_t> parse_decimal(std::string_view digits);
// A-Z turned into a-z, every other byte unchanged.
std::string ascii_lower(std::string_view text);
// `pattern` with each "{}" replaced by the next of `values`, in order; a "{}"
// left over once the values run out stays as written.
std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace nolt
