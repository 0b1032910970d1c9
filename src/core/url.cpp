#include "core/url.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace nolt {
namespace {

constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool in_set(unsigned char c, PercentEncodeSet set) {
    if (c < 0x20 || c > 0x7E) return true;
    const auto any_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
    switch (set) {
        case PercentEncodeSet::c0_control: return false;
        case PercentEncodeSet::fragment: return any_of(" \"<>`");
        case PercentEncodeSet::query: return any_of(" \"#<>");
        case PercentEncodeSet::special_query: return any_of(" \"#<>'");
        case PercentEncodeSet::path: return any_of(" \"#<>?^`{}");
        case PercentEncodeSet::path_segment: return any_of(" \"#<>?^`{}/%");
        case PercentEncodeSet::userinfo: return any_of(" \"#<>?^`{}/:;=@[\\]|");
        case PercentEncodeSet::component: return any_of(" \"#<>?^`{}/:;=@[\\]|$%&+,");
        case PercentEncodeSet::form: return any_of(" \"#<>?^`{}/:;=@[\\]|$%&+,!'()~");
    }
    return true;
}

void append_encoded(std::string& out, unsigned char c, PercentEncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (in_set(c, set)) {
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    } else {
        out.push_back(static_cast<char>(c));
    }
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_drive_letter(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && s[1] == ':'; }
bool starts_with_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool is_single_dot(std::string_view s) { return s == "." || ascii_lower(s) == "%2e"; }
bool is_double_dot(std::string_view s) {
    const std::string l = ascii_lower(s);
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

bool forbidden_host_char(unsigned char c) {
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' ||
           c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}
bool forbidden_domain_char(unsigned char c) { return forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7F; }

// The IPv4 number parser: nothing for failure; values past 2^32 saturate.
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (radix == 16 && is_hex(c)) digit = hex_value(c);
        else if (radix == 10 && is_digit(c)) digit = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
        if (digit < 0) return std::nullopt;
        value = std::min<std::uint64_t>(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                                        std::uint64_t{1} << 40);
    }
    return value;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool ends_in_number(std::string_view domain) {
    auto parts = split(domain, '.');
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(c); })) return true;
    return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view text) {
    auto parts = split(text, '.');
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto n = ipv4_number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return std::nullopt;
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out.push_back('.');
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

std::optional<std::string> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    int piece_index = 0;
    int compress = -1;
    std::size_t p = 0;
    const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece_index;
    }
    while (at(p) != kEof) {
        if (piece_index == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece_index;
            continue;
        }
        int value = 0;
        int length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            p -= static_cast<std::size_t>(length);
            if (piece_index > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != kEof) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) ++p;
                    else return std::nullopt;
                }
                if (!is_digit(at(p))) return std::nullopt;
                while (is_digit(at(p))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1) ipv4_piece = number;
                    else if (ipv4_piece == 0) return std::nullopt;
                    else ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[static_cast<std::size_t>(piece_index)] =
                    static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece_index)] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == kEof) return std::nullopt;
        } else if (at(p) != kEof) {
            return std::nullopt;
        }
        address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress != -1) {
        int swaps = piece_index - compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[static_cast<std::size_t>(piece_index)],
                      address[static_cast<std::size_t>(compress + swaps - 1)]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }

    // Serialise: the first longest run of two or more zero pieces becomes "::".
    int best_start = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        if (address[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[static_cast<std::size_t>(i)] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        const std::uint16_t v = address[static_cast<std::size_t>(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int digit = (v >> shift) & 15;
            if (digit != 0 || started || shift == 0) {
                out.push_back(kHex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

struct HostResult {
    std::string text;
    UrlHostKind kind = UrlHostKind::domain;
};

std::optional<HostResult> parse_host(std::string_view input, bool opaque, UrlFailure& failure) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return std::nullopt;
        auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
        if (!v6) return std::nullopt;
        return HostResult{std::move(*v6), UrlHostKind::ipv6};
    }
    if (opaque) {
        for (const char c : input)
            if (forbidden_host_char(static_cast<unsigned char>(c))) return std::nullopt;
        if (input.empty()) return HostResult{"", UrlHostKind::empty};
        return HostResult{percent_encode(input, PercentEncodeSet::c0_control), UrlHostKind::opaque};
    }
    const std::string domain = percent_decode(input);
    // Bytes that decode to no UTF-8 text become U+FFFD, which no domain holds.
    if (!is_valid_utf8(domain)) return std::nullopt;
    // Without IDNA mapping only ASCII domains without "xn--" labels can be
    // turned into their ASCII form, which is then plain lower-casing.
    const bool ascii = std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string ascii_domain = ascii_lower(domain);
    bool punycode_label = false;
    for (const auto label : split(ascii_domain, '.'))
        if (label.starts_with("xn--")) punycode_label = true;
    if (!ascii || punycode_label) {
        failure.error = UrlError::needs_idna;
        return std::nullopt;
    }
    if (ascii_domain.empty()) return std::nullopt;
    for (const char c : ascii_domain)
        if (forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
    if (ends_in_number(ascii_domain)) {
        auto v4 = parse_ipv4(ascii_domain);
        if (!v4) return std::nullopt;
        return HostResult{std::move(*v4), UrlHostKind::ipv4};
    }
    return HostResult{std::move(ascii_domain), UrlHostKind::domain};
}

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

void shorten_path(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 && is_normalized_drive_letter(url.path[0])) return;
    if (!url.path.empty()) url.path.pop_back();
}

// Strips leading and trailing C0 controls and spaces, and removes every tab
// and newline, as the parser's first steps do.
std::string clean_input(std::string_view input) {
    std::size_t start = 0, end = input.size();
    while (start < end && static_cast<unsigned char>(input[start]) <= 0x20) ++start;
    while (end > start && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - start);
    for (std::size_t i = start; i < end; ++i)
        if (input[i] != '\t' && input[i] != '\n' && input[i] != '\r') out.push_back(input[i]);
    return out;
}

class Parser {
public:
    Parser(std::string input, const Url* base, UrlFailure& failure)
        : input_(std::move(input)), base_(base), failure_(failure) {}

    std::optional<Url> run() {
        for (;; ++p_) {
            if (!step()) return std::nullopt;
            if (p_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
        }
        return std::move(url_);
    }

private:
    int c() const {
        return p_ >= 0 && p_ < static_cast<std::ptrdiff_t>(input_.size())
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(p_)])
                   : kEof;
    }
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(p_ + 1);
        return next <= input_.size() ? std::string_view(input_).substr(next) : std::string_view();
    }
    std::string_view from_pointer() const {
        const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(p_, 0));
        return at <= input_.size() ? std::string_view(input_).substr(at) : std::string_view();
    }
    bool special() const { return is_special_scheme(url_.scheme); }
    bool is_end_of_authority(int ch) const {
        return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\');
    }
    void copy_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.host_kind = base_->host_kind;
        url_.port = base_->port;
    }

    // One step of the state machine at the current code point; false fails.
    bool step() {
        const int ch = c();
        switch (state_) {
            case State::scheme_start:
                if (is_alpha(ch)) {
                    buffer_.push_back(lower(static_cast<char>(ch)));
                    state_ = State::scheme;
                } else {
                    state_ = State::no_scheme;
                    --p_;
                }
                return true;
            case State::scheme:
                if (is_alpha(ch) || is_digit(ch) || ch == '+' || ch == '-' || ch == '.') {
                    buffer_.push_back(lower(static_cast<char>(ch)));
                } else if (ch == ':') {
                    url_.scheme = buffer_;
                    buffer_.clear();
                    if (url_.scheme == "file") {
                        state_ = State::file;
                    } else if (special() && base_ && base_->scheme == url_.scheme) {
                        state_ = State::special_relative_or_authority;
                    } else if (special()) {
                        state_ = State::special_authority_slashes;
                    } else if (remaining().starts_with('/')) {
                        state_ = State::path_or_authority;
                        ++p_;
                    } else {
                        url_.opaque_path = true;
                        url_.path.assign(1, "");
                        state_ = State::opaque_path;
                    }
                } else {
                    buffer_.clear();
                    state_ = State::no_scheme;
                    p_ = -1;
                }
                return true;
            case State::no_scheme:
                if (!base_ || (base_->opaque_path && ch != '#')) return false;
                if (base_->opaque_path && ch == '#') {
                    url_.scheme = base_->scheme;
                    url_.opaque_path = true;
                    url_.path = base_->path;
                    url_.query = base_->query;
                    url_.fragment = "";
                    state_ = State::fragment;
                } else {
                    state_ = base_->scheme != "file" ? State::relative : State::file;
                    --p_;
                }
                return true;
            case State::special_relative_or_authority:
                if (ch == '/' && remaining().starts_with('/')) {
                    state_ = State::special_authority_ignore_slashes;
                    ++p_;
                } else {
                    state_ = State::relative;
                    --p_;
                }
                return true;
            case State::path_or_authority:
                if (ch == '/') {
                    state_ = State::authority;
                } else {
                    state_ = State::path;
                    --p_;
                }
                return true;
            case State::relative:
                url_.scheme = base_->scheme;
                if (ch == '/' || (special() && ch == '\\')) {
                    state_ = State::relative_slash;
                } else {
                    copy_authority_from_base();
                    url_.path = base_->path;
                    url_.query = base_->query;
                    if (ch == '?') {
                        url_.query = "";
                        state_ = State::query;
                    } else if (ch == '#') {
                        url_.fragment = "";
                        state_ = State::fragment;
                    } else if (ch != kEof) {
                        url_.query.reset();
                        shorten_path(url_);
                        state_ = State::path;
                        --p_;
                    }
                }
                return true;
            case State::relative_slash:
                if (special() && (ch == '/' || ch == '\\')) {
                    state_ = State::special_authority_ignore_slashes;
                } else if (ch == '/') {
                    state_ = State::authority;
                } else {
                    copy_authority_from_base();
                    state_ = State::path;
                    --p_;
                }
                return true;
            case State::special_authority_slashes:
                state_ = State::special_authority_ignore_slashes;
                if (ch == '/' && remaining().starts_with('/')) ++p_;
                else --p_;
                return true;
            case State::special_authority_ignore_slashes:
                if (ch != '/' && ch != '\\') {
                    state_ = State::authority;
                    --p_;
                }
                return true;
            case State::authority:
                if (ch == '@') {
                    if (at_sign_seen_) buffer_.insert(0, "%40");
                    at_sign_seen_ = true;
                    for (const char b : buffer_) {
                        if (b == ':' && !password_token_seen_) {
                            password_token_seen_ = true;
                            continue;
                        }
                        append_encoded(password_token_seen_ ? url_.password : url_.username,
                                       static_cast<unsigned char>(b), PercentEncodeSet::userinfo);
                    }
                    buffer_.clear();
                } else if (is_end_of_authority(ch)) {
                    if (at_sign_seen_ && buffer_.empty()) return false;
                    p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                    buffer_.clear();
                    state_ = State::host;
                } else {
                    buffer_.push_back(static_cast<char>(ch));
                }
                return true;
            case State::host:
                if (ch == ':' && !inside_brackets_) {
                    if (buffer_.empty()) return false;
                    if (!take_host()) return false;
                    state_ = State::port;
                } else if (is_end_of_authority(ch)) {
                    --p_;
                    if (special() && buffer_.empty()) return false;
                    if (!take_host()) return false;
                    state_ = State::path_start;
                } else {
                    if (ch == '[') inside_brackets_ = true;
                    if (ch == ']') inside_brackets_ = false;
                    buffer_.push_back(static_cast<char>(ch));
                }
                return true;
            case State::port:
                if (is_digit(ch)) {
                    buffer_.push_back(static_cast<char>(ch));
                    // Leading zeros are allowed, so only the value is bounded.
                    const std::size_t first = buffer_.find_first_not_of('0');
                    if (first != std::string::npos && buffer_.size() - first > 5) return false;
                } else if (is_end_of_authority(ch)) {
                    if (!buffer_.empty()) {
                        const unsigned long value = std::stoul(buffer_);
                        if (value > 65535) return false;
                        const auto port = static_cast<std::uint16_t>(value);
                        if (port == default_port(url_.scheme)) url_.port.reset();
                        else url_.port = port;
                        buffer_.clear();
                    }
                    state_ = State::path_start;
                    --p_;
                } else {
                    return false;
                }
                return true;
            case State::file:
                url_.scheme = "file";
                url_.host = "";
                url_.host_kind = UrlHostKind::empty;
                if (ch == '/' || ch == '\\') {
                    state_ = State::file_slash;
                } else if (base_ && base_->scheme == "file") {
                    url_.host = base_->host;
                    url_.host_kind = base_->host_kind;
                    url_.path = base_->path;
                    url_.query = base_->query;
                    if (ch == '?') {
                        url_.query = "";
                        state_ = State::query;
                    } else if (ch == '#') {
                        url_.fragment = "";
                        state_ = State::fragment;
                    } else if (ch != kEof) {
                        url_.query.reset();
                        if (!starts_with_drive_letter(from_pointer())) shorten_path(url_);
                        else url_.path.clear();
                        state_ = State::path;
                        --p_;
                    }
                } else {
                    state_ = State::path;
                    --p_;
                }
                return true;
            case State::file_slash:
                if (ch == '/' || ch == '\\') {
                    state_ = State::file_host;
                } else {
                    if (base_ && base_->scheme == "file") {
                        url_.host = base_->host;
                        url_.host_kind = base_->host_kind;
                        if (!starts_with_drive_letter(from_pointer()) && !base_->path.empty() &&
                            is_normalized_drive_letter(base_->path[0]))
                            url_.path.push_back(base_->path[0]);
                    }
                    state_ = State::path;
                    --p_;
                }
                return true;
            case State::file_host:
                if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
                    --p_;
                    if (is_windows_drive_letter(buffer_)) {
                        // The drive letter stays in the buffer and becomes the
                        // first path segment.
                        state_ = State::path;
                    } else if (buffer_.empty()) {
                        url_.host = "";
                        url_.host_kind = UrlHostKind::empty;
                        state_ = State::path_start;
                    } else {
                        if (!take_host()) return false;
                        if (url_.host == "localhost") {
                            url_.host = "";
                            url_.host_kind = UrlHostKind::empty;
                        }
                        state_ = State::path_start;
                    }
                } else {
                    buffer_.push_back(static_cast<char>(ch));
                }
                return true;
            case State::path_start:
                if (special()) {
                    state_ = State::path;
                    if (ch != '/' && ch != '\\') --p_;
                } else if (ch == '?') {
                    url_.query = "";
                    state_ = State::query;
                } else if (ch == '#') {
                    url_.fragment = "";
                    state_ = State::fragment;
                } else if (ch != kEof) {
                    state_ = State::path;
                    if (ch != '/') --p_;
                }
                return true;
            case State::path: {
                const bool slash = ch == '/' || (special() && ch == '\\');
                if (ch == kEof || slash || ch == '?' || ch == '#') {
                    if (is_double_dot(buffer_)) {
                        shorten_path(url_);
                        if (!slash) url_.path.emplace_back();
                    } else if (is_single_dot(buffer_)) {
                        if (!slash) url_.path.emplace_back();
                    } else {
                        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_))
                            buffer_[1] = ':';
                        url_.path.push_back(buffer_);
                    }
                    buffer_.clear();
                    if (ch == '?') {
                        url_.query = "";
                        state_ = State::query;
                    } else if (ch == '#') {
                        url_.fragment = "";
                        state_ = State::fragment;
                    }
                } else {
                    append_encoded(buffer_, static_cast<unsigned char>(ch), PercentEncodeSet::path);
                }
                return true;
            }
            case State::opaque_path:
                if (ch == '?' || ch == '#' || ch == kEof) {
                    // An opaque path loses its trailing spaces where it ends.
                    std::string& opaque = url_.path[0];
                    while (!opaque.empty() && opaque.back() == ' ') opaque.pop_back();
                }
                if (ch == '?') {
                    url_.query = "";
                    state_ = State::query;
                } else if (ch == '#') {
                    url_.fragment = "";
                    state_ = State::fragment;
                } else if (ch != kEof) {
                    append_encoded(url_.path[0], static_cast<unsigned char>(ch), PercentEncodeSet::c0_control);
                }
                return true;
            case State::query:
                if (ch == '#' || ch == kEof) {
                    const auto set = special() ? PercentEncodeSet::special_query : PercentEncodeSet::query;
                    for (const char b : buffer_) append_encoded(*url_.query, static_cast<unsigned char>(b), set);
                    buffer_.clear();
                    if (ch == '#') {
                        url_.fragment = "";
                        state_ = State::fragment;
                    }
                } else {
                    buffer_.push_back(static_cast<char>(ch));
                }
                return true;
            case State::fragment:
                if (ch != kEof) append_encoded(*url_.fragment, static_cast<unsigned char>(ch), PercentEncodeSet::fragment);
                return true;
        }
        return false;
    }

    bool take_host() {
        auto host = parse_host(buffer_, !special(), failure_);
        if (!host) return false;
        url_.host = std::move(host->text);
        url_.host_kind = host->kind;
        buffer_.clear();
        return true;
    }

    std::string input_;
    const Url* base_;
    UrlFailure& failure_;
    Url url_;
    State state_ = State::scheme_start;
    std::string buffer_;
    std::ptrdiff_t p_ = 0;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool Url::special() const { return is_special_scheme(scheme); }

std::string Url::pathname() const {
    if (opaque_path) return path.empty() ? std::string() : path[0];
    std::string out;
    for (const auto& segment : path) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
        out += "/.";
    }
    out += pathname();
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::string Url::origin() const {
    if (scheme == "blob") {
        const auto inner = parse_url(pathname());
        if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
        return "null";
    }
    if (!special() || scheme == "file" || !host) return "null";
    std::string out = scheme + "://" + *host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

std::optional<Url> parse_url(std::string_view input, const Url* base, UrlFailure* failure) {
    UrlFailure local;
    UrlFailure& sink = failure ? *failure : local;
    sink.error = UrlError::invalid;
    if (!is_valid_utf8(input)) return std::nullopt;
    return Parser(clean_input(input), base, sink).run();
}

std::string percent_encode(std::string_view text, PercentEncodeSet set) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) append_encoded(out, static_cast<unsigned char>(c), set);
    return out;
}

std::string form_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ') out.push_back('+');
        else append_encoded(out, static_cast<unsigned char>(c), PercentEncodeSet::form);
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace nolt
