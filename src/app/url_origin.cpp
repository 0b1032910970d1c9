#include "app/url_origin.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace nolt::app {
namespace {

bool is_special(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return std::nullopt;
}

bool valid_scheme(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An empty port counts as none; anything but decimal digits up to 65535 makes
// the URL invalid.
bool parse_port(std::string_view text, std::optional<std::uint16_t>& port) {
    if (text.empty()) return true;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<UrlParts> split_url(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    UrlParts parts;
    parts.scheme = ascii_lower(url.substr(0, colon));
    if (!valid_scheme(parts.scheme)) return std::nullopt;
    std::string_view after = url.substr(colon + 1);
    const bool special = is_special(parts.scheme);
    auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
    if (after.size() < 2 || !is_slash(after[0]) || !is_slash(after[1])) return std::nullopt;
    after.remove_prefix(2);

    // For http and https a backslash ends the authority just as '/' does.
    const std::string_view delimiters = special ? std::string_view("/\\?#") : std::string_view("/?#");
    const std::size_t authority_end = std::min(after.find_first_of(delimiters), after.size());
    std::string_view authority = after.substr(0, authority_end);
    parts.rest = std::string(after.substr(authority_end));

    // The last '@' ends the user information; its first ':' starts the password.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const std::size_t split = userinfo.find(':');
        parts.username = std::string(userinfo.substr(0, split));
        if (split != std::string_view::npos) parts.password = std::string(userinfo.substr(split + 1));
        authority.remove_prefix(at + 1);
    }

    // A port follows the last ':' that is outside an IPv6 literal.
    std::string_view host = authority;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t port_colon = authority.rfind(':');
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
        host = authority.substr(0, port_colon);
        if (!parse_port(authority.substr(port_colon + 1), parts.port)) return std::nullopt;
    }
    // A special URL's host is percent-decoded before it is compared.
    parts.host = special ? ascii_lower(percent_decoded(host)) : std::string(host);
    if (special && parts.host.empty()) return std::nullopt;
    if (parts.port && parts.port == default_port(parts.scheme)) parts.port.reset();
    return parts;
}

std::string origin_of(std::string_view url) {
    const auto parts = split_url(url);
    if (!parts || parts->host.empty()) return "";
    std::string origin = parts->scheme + "://" + parts->host;
    if (parts->port) {
        origin += ':';
        origin += std::to_string(*parts->port);
    }
    return origin;
}

}  // namespace nolt::app
