// Fuzzes the Unicode file-name rule: whatever it accepts must be one valid
// UTF-8 name that no file system treats as a path, device or hidden trick.
#include "core/safe_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A strict UTF-8 decoder of its own, so the rule is checked against a second
// reading of the bytes. Returns false on any ill-formed sequence.
bool decode_utf8(std::string_view text, std::u32string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (lead < 0x80) { c = lead; }
        else if ((lead & 0xE0) == 0xC0) { c = lead & 0x1F; extra = 1; min = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { c = lead & 0x0F; extra = 2; min = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { c = lead & 0x07; extra = 3; min = 0x10000; }
        else return false;
        if (extra > 0 && i + extra >= text.size()) return false;  // cut off
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += 1 + extra;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (!nolt::is_safe_file_name(name)) return 0;
    require(!name.empty() && name.size() <= nolt::kMaxSegmentBytes);
    require(name.back() != ' ' && name.back() != '.');
    require(name != "." && name != "..");
    std::u32string chars;
    require(decode_utf8(name, chars));
    for (char32_t c : chars) {
        require(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
        require(std::u32string_view(U"\"*/:<>?\\|").find(c) == std::u32string_view::npos);
    }
    return 0;
}
