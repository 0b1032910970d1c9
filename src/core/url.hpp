// URLs as the URL Standard (WHATWG) parses and serialises them: the basic
// parser with its special schemes (http, https, ws, wss, ftp, file) and the
// generic form of every other scheme, IPv4 and IPv6 hosts, percent-encoding,
// dot segments and relative references. Internationalised domain names are
// not mapped: a host that would need it (non-ASCII after percent-decoding, or
// a label starting "xn--") is refused with its own error.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt {

enum class UrlHostKind { domain, ipv4, ipv6, opaque, empty };

struct Url {
    std::string scheme;  // lower case, without ':'
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; none for a URL without one
    UrlHostKind host_kind = UrlHostKind::empty;
    std::optional<std::uint16_t> port;  // none, or never the scheme's default
    bool opaque_path = false;           // true: `path` holds one opaque text
    std::vector<std::string> path;      // percent-encoded segments
    std::optional<std::string> query;     // without '?'
    std::optional<std::string> fragment;  // without '#'

    bool special() const;
    std::string href() const;      // the serialisation
    std::string pathname() const;  // the path's serialisation
    // "scheme://host[:port]" for http(s), ws(s) and ftp, the inner URL's for a
    // blob: URL of those, and "null" for every other URL.
    std::string origin() const;
};

enum class UrlError { invalid, needs_idna };

struct UrlFailure {
    UrlError error = UrlError::invalid;
};

// Parses `input` (UTF-8) against an optional base URL. Input that is not
// valid UTF-8 is invalid.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr, UrlFailure* failure = nullptr);

// Whether `scheme` is one of the standard's special schemes.
bool is_special_scheme(std::string_view scheme);

// The standard's percent-encode sets.
enum class PercentEncodeSet { c0_control, fragment, query, special_query, path, path_segment, userinfo, component, form };

// Every byte of `text` in `set` (and every non-ASCII byte) written as "%XX".
std::string percent_encode(std::string_view text, PercentEncodeSet set);
// Form encoding of a name or value (application/x-www-form-urlencoded):
// ' ' becomes '+', the rest as percent_encode with the form set.
std::string form_encode(std::string_view text);
// "%XX" becomes its byte; a '%' without two hex digits stays as written.
std::string percent_decode(std::string_view text);

}  // namespace nolt
