// Name rules for outside texts that become file names. Pure tests on text.
#pragma once
#include <cstddef>
#include <string_view>

namespace nolt {

// Longest segment or file name, in bytes.
inline constexpr std::size_t kMaxSegmentBytes = 180;

// The strict ASCII rule for names the core builds or checks itself: 1-180
// bytes of A-Z a-z 0-9 + - . _, not "." or "..", no trailing '.', and a stem
// (before the first '.') that is no reserved device name.
bool is_safe_path_segment(std::string_view segment);

// True when any piece of `text` split at `separator` (empty pieces kept) fails
// the strict rule. Used with '/' on relative paths and '.' on Maven groups.
bool any_bad_segment(std::string_view text, char separator = '/');

// The Unicode rule for names users and publishers choose: valid UTF-8 of 1-180
// bytes, no trailing ' ' or '.', no control character or any of "*/:<>?\|,
// and a stem that is no reserved device name once trailing white space goes.
bool is_safe_file_name(std::string_view name);
// The same Unicode rule without the length limit (any length of valid UTF-8).
bool is_portable_file_name(std::string_view name);

}  // namespace nolt
