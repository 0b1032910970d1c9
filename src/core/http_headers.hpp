// Reading a response head as the server sent it: header lines, and the body
// length it announces. Pure functions, shared by the HTTP client and its tests.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nolt::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// "Name: value" with blanks around both trimmed (and the line end dropped);
// nothing for a line without a colon or with an empty name.
std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view line);

bool header_name_equal(std::string_view a, std::string_view b);

struct AnnouncedLength {
    bool valid = true;                    // false: the head must be refused
    std::optional<std::uint64_t> length;  // absent when no Content-Length came
};

// Every Content-Length of `headers`, each a decimal number or a list of equal
// ones ("5, 5"). One value for all of them is the length; a value that is no
// number, overflows 64 bits, or differs from another makes the head invalid.
AnnouncedLength announced_length_of(const HeaderList& headers);

}  // namespace nolt::http
