// Fuzzes the strict segment rule and the relative-path split against the
// properties callers rely on.
#include "core/safe_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool is_strict_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

void require(bool condition) {
    if (!condition) std::abort();
}

// The same split, written plainly: a piece per separator, empty ones kept.
bool any_bad_piece(std::string_view text, char separator) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (!nolt::is_safe_path_segment(text.substr(start, i - start))) return true;
            start = i + 1;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (nolt::is_safe_path_segment(text)) {
        require(!text.empty() && text.size() <= nolt::kMaxSegmentBytes);
        require(text != "." && text != ".." && text.back() != '.');
        for (char c : text) require(is_strict_byte(c));
        // Every strictly safe segment is also a safe file name.
        require(nolt::is_safe_file_name(text));
    }
    for (char separator : {'/', '.'}) {
        require(nolt::any_bad_segment(text, separator) == any_bad_piece(text, separator));
    }
    if (!nolt::any_bad_segment(text, '/')) {
        require(!text.starts_with('/') && !text.ends_with('/'));
        require(text.find("//") == std::string_view::npos);
        require(text.find('\\') == std::string_view::npos && text.find(':') == std::string_view::npos);
    }
    return 0;
}
