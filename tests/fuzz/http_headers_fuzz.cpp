// Fuzzes the reading of a response head: header lines split into a name
// without a colon or outer blanks, and the announced length, checked against
// a second reading with std::from_chars (no overflow, every value equal).
#include "core/http_headers.hpp"
#include "fuzz_support.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

using nolt::fuzz::require;
using namespace nolt::http;

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The independent reading: the list's elements, each all digits in range.
bool second_reading(const HeaderList& headers, std::optional<std::uint64_t>& length) {
    // Without a content-length header the loop changes nothing, and the result is valid with an
    // empty length.
    for (const auto& [name, value] : headers) {
        if (!header_name_equal(name, "content-length")) continue;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            std::string element = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            while (!element.empty() && blank(element.front())) element.erase(element.begin());
            while (!element.empty() && blank(element.back())) element.pop_back();
            std::uint64_t n = 0;
            const auto [end, error] = std::from_chars(element.data(), element.data() + element.size(), n);
            // from_chars stops at the first character that is no digit, so "12a" is caught by the
            // end position and 18446744073709551616, one past the largest value, by the error
            // code. The empty test refuses the last element of "5,".
            if (element.empty() || error != std::errc() || end != element.data() + element.size()) return false;
            // The length carries over between elements and between headers, so repeats must agree:
            // "5, 5" gives 5, while "5,6" or a second header with 6 is invalid.
            if (length && *length != n) return false;
            length = n;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HeaderList headers;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // The line keeps its '\n', so the splitter has to trim it; this is why blank() also counts
        // line ends. A last line without '\n' runs to the end of the text.
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end + 1 - start);
        if (auto header = split_header_line(line)) {
            const auto& [name, value] = *header;
            require(!name.empty() && name.find(':') == std::string::npos && !blank(name.front()) && !blank(name.back()));
            require(value.empty() || (!blank(value.front()) && !blank(value.back())));
            headers.push_back(*header);
        } else {
            require(line.find(':') == std::string_view::npos || split_header_line(line.substr(0, line.find(':'))) == std::nullopt);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const AnnouncedLength announced = announced_length_of(headers);
    std::optional<std::uint64_t> expected;
    const bool valid = second_reading(headers, expected);
    require(announced.valid == valid);
    // The lengths are compared only when valid, because second_reading can return false after it
    // has already stored an earlier element, as with "5,x".
    if (valid) require(announced.length == expected);
    return 0;
}
