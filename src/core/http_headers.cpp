#include "core/http_headers.hpp"

#include "core/text.hpp"

#include <algorithm>

namespace nolt::http {
namespace {

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = trimmed(line.substr(0, colon));
    if (name.empty()) return std::nullopt;
    return std::pair{std::string(name), std::string(trimmed(line.substr(colon + 1)))};
}

bool header_name_equal(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

AnnouncedLength announced_length_of(const HeaderList& headers) {
    AnnouncedLength out;
    for (const auto& [name, value] : headers) {
        if (!header_name_equal(name, "Content-Length")) continue;
        std::string_view rest = value;
        for (;;) {
            const auto comma = rest.find(',');
            const auto n = parse_decimal(trimmed(rest.substr(0, comma)));
            if (!n || (out.length && *out.length != *n)) return {false, std::nullopt};
            out.length = n;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return out;
}

}  // namespace nolt::http
