/*
 * Receives the browser's return from sign-in on a loopback TCP port. `open` binds a port chosen by
 * the kernel, `accept_one` polls for a connection without blocking, and `serve_redirect_request`
 * reads one request from it, has it judged and sends a short text answer. The judging works on the
 * received bytes alone and touches no socket. A request that fails a check gets the same invalid
 * outcome, with no hint of which check failed.
 */
#include "account/redirect_listener.hpp"

#include "core/text.hpp"
#include "core/url.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace nolt::account {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kBindFailed = "Nie można uruchomić lokalnego powrotu z logowania.";
constexpr std::string_view kNonBlockingFailed = "Nie można przygotować logowania.";
constexpr std::string_view kNoLocalAddress = "Brak lokalnego adresu.";

// Keeps empty parts, so "a&&b" gives "a", "" and "b", and even empty text gives one part, which
// makes `front()` valid on the result. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

std::string_view trim_white(std::string_view text) {
    constexpr std::string_view kWhite = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// Plus signs are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes
// "a b+c".
std::string form_decode(std::string_view text) {
    std::string plus_as_space(text);
    for (char& c : plus_as_space) {
        if (c == '+') c = ' ';
    }
    return percent_decode(plus_as_space);
}

// The range leaves out the space (0x20) as well as control bytes. Empty text passes, so the caller
// tests for that separately.
bool printable_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    return true;
}

void set_timeouts(int fd) {
    // 600,000 microseconds, so a single receive or send waits at most 0.6 s.
    const timeval limit{0, 600'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

bool constant_time_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    volatile unsigned char difference = 0;
    // Differences are gathered over the full length with no early exit, so the time taken does not
    // tell where the first mismatch is. `volatile` keeps the compiler from cutting the loop short.
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::vector<std::string> host_header_values(const std::vector<std::string_view>& header_lines) {
    std::vector<std::string> values;
    for (const auto line : header_lines) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The colon must directly follow the four letters, so "Host : x" does not count. Repeated
        // headers are all returned, which lets the caller refuse duplicates.
        if (colon != 4 || ascii_lower(line.substr(0, 4)) != "host") continue;
        values.emplace_back(trim_white(line.substr(colon + 1)));
    }
    return values;
}

RedirectOutcome judge_redirect_request(std::string_view received, std::uint16_t port, std::string_view expected_state) {
    const RedirectOutcome invalid{};
    if (received.size() > kRedirectRequestLimit) return invalid;
    const auto head_end = received.find(kHeadEnd);
    if (head_end == std::string_view::npos || !is_valid_utf8(received)) return invalid;

    const auto head = received.substr(0, head_end);
    if (head.empty()) return invalid;
    auto lines = split(head, "\r\n");
    const auto request_line = split(lines.front(), " ");
    // Splitting on single spaces makes the form strict: a doubled space yields an empty fourth
    // part and the request is refused.
    if (request_line.size() != 3 || request_line[0] != "GET" || (request_line[2] != "HTTP/1.1" && request_line[2] != "HTTP/1.0")) {
        return invalid;
    }
    const auto target = request_line[1];
    if (target.size() < 2 || !target.starts_with("/?")) return invalid;

    const std::string expected_host = "localhost:" + std::to_string(port);
    lines.erase(lines.begin());
    const auto hosts = host_header_values(lines);
    // Exactly one Host header must name localhost with this listener's own port. A page that
    // reaches the port through another host name is refused here.
    if (hosts.size() != 1 || ascii_lower(hosts.front()) != expected_host) return invalid;

    const auto url = parse_url("http://" + expected_host + std::string(target));
    if (!url || url->pathname() != "/" || url->fragment) return invalid;

    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> error;
    const std::string query = url->query.value_or("");
    for (const auto pair : split(query, "&")) {
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        // Keys are compared after decoding, so "c%6Fde" counts as "code" and cannot slip past the
        // duplicate check. A pair without "=" is a key with an empty value.
        const auto key = form_decode(pair.substr(0, equals));
        const auto value = equals == std::string_view::npos ? std::string() : form_decode(pair.substr(equals + 1));
        std::optional<std::string>* slot = key == "code" ? &code : key == "state" ? &state : key == "error" ? &error : nullptr;
        if (!slot) continue;
        if (*slot) return invalid;  // named twice
        *slot = value;
    }

    // The state is checked before anything else is believed, so even a declined answer must carry
    // the expected one.
    if (!state || !constant_time_equal(*state, expected_state)) return invalid;
    // With a matching state, an error alone means declined, while neither code nor error is
    // invalid. Both together are refused by the next line.
    if (!code) return error ? RedirectOutcome{RedirectKind::declined, {}} : invalid;
    if (error || code->empty() || code->size() > kAuthorizationCodeLimit || !printable_ascii(*code)) return invalid;
    return RedirectOutcome{RedirectKind::code, std::move(*code)};
}

std::string redirect_answer(RedirectKind kind) {
    std::string_view status = "200 OK";
    std::string_view body;
    switch (kind) {
        case RedirectKind::code: body = "Microsoft response received. Return to NOLT to check the result."; break;
        case RedirectKind::declined: body = "Sign-in declined. Return to NOLT."; break;
        case RedirectKind::invalid:
            status = "400 Bad Request";
            body = "Invalid local callback.";
            break;
    }
    return fill_template(
        "HTTP/1.1 {}\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: {}\r\nCache-Control: no-store\r\n"
        "Referrer-Policy: no-referrer\r\nConnection: close\r\n\r\n{}",
        {status, std::to_string(body.size()), body});
}

// Leaves `fd` open on return; closing it is up to the caller.
RedirectOutcome serve_redirect_request(int fd, std::uint16_t port, std::string_view expected_state) {
    const int flags = ::fcntl(fd, F_GETFL);
    // The socket must block for the timeouts to count: with O_NONBLOCK set, a receive would return
    // at once when no data has arrived yet.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    set_timeouts(fd);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string buffer;
    char piece[1024];
    // The deadline is tested only between reads. A receive begun just before 2 s can still wait
    // its 0.6 s, so reading ends after about 2.6 s at the latest.
    while (std::chrono::steady_clock::now() < deadline) {
        const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
        // A closed connection, an error and a timeout all end the reading. Whatever has arrived is
        // still judged, and without a complete head it is invalid.
        if (got <= 0) break;
        buffer.append(piece, static_cast<std::size_t>(got));
        if (buffer.find(kHeadEnd) != std::string::npos || buffer.size() >= kRedirectRequestLimit) break;
    }

    auto outcome = judge_redirect_request(buffer, port, expected_state);
    const auto answer = redirect_answer(outcome.kind);
    std::string_view rest = answer;
    while (!rest.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the browser into an error instead of a SIGPIPE
        // that could end the process. A failed send does not change the outcome.
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    return outcome;
}

Result<LoopbackListener> LoopbackListener::open() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // Port "0" lets the kernel pick a free port, and the numeric flags rule out any name lookup.
    if (::getaddrinfo("127.0.0.1", "0", &hints, &found) != 0 || !found) return fail(std::string(kBindFailed));
    LoopbackListener listener;
    for (addrinfo* a = found; a && listener.fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 128) == 0) {
            listener.fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listener.fd_ < 0) return fail(std::string(kBindFailed));

    const int flags = ::fcntl(listener.fd_, F_GETFL);
    // From here on an early return closes the socket through the listener's destructor.
    if (flags < 0 || ::fcntl(listener.fd_, F_SETFL, flags | O_NONBLOCK) != 0) return fail(std::string(kNonBlockingFailed));
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // The chosen port is known only after bind, so it is read back from the socket.
    if (::getsockname(listener.fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return fail(std::string(kNoLocalAddress));
    if (local.ss_family == AF_INET) {
        listener.port_ = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
    } else if (local.ss_family == AF_INET6) {
        listener.port_ = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    } else {
        return fail(std::string(kNoLocalAddress));
    }
    return listener;
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

LoopbackListener::~LoopbackListener() { close(); }

void LoopbackListener::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

LoopbackListener::Accepted LoopbackListener::accept_one() const {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // These errors concern one attempt or one lost connection, not the listener, so the caller
        // can simply try again later.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return {Accept::none_pending, -1, false};
        return {Accept::failed, -1, false};
    }
    bool loopback = false;
    if (peer.ss_family == AF_INET) {
        const auto address = ntohl(reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr.s_addr);
        // In host byte order the top byte is the first number of the address, so all of 127.x.x.x
        // counts as loopback.
        loopback = (address >> 24) == 127;
    } else if (peer.ss_family == AF_INET6) {
        loopback = IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr);
    }
    // A peer from elsewhere is also returned as an open stream, marked by the flag. The caller
    // owns `fd` either way and must close it.
    return {Accept::stream, fd, loopback};
}

}  // namespace nolt::account
