// Splitting a URL into the parts the window's guards judge, and its origin.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::app {

struct UrlParts {
    std::string scheme;    // lower case
    std::string username;  // as written; empty when absent
    std::string password;  // as written; empty when absent
    std::string host;      // lower case for http(s); as written otherwise
    std::optional<std::uint16_t> port;  // absent, or dropped when it is the scheme's default
    std::string rest;      // path, query and fragment, as written
};

// The parts of an absolute URL with an authority ("scheme://..."), read the
// way a browser's URL parser reads them; nothing for any other text.
std::optional<UrlParts> split_url(std::string_view url);

// "scheme://host[:port]" of a URL, or "" when it has none.
std::string origin_of(std::string_view url);

// "%XX" becomes its byte; a '%' without two hex digits stays as written.
std::string percent_decoded(std::string_view text);

}  // namespace nolt::app
