// The loopback end of the sign-in: Microsoft sends the browser back to
// "http://localhost:PORT/?code=...&state=...". One strict HTTP/1 request per
// connection is read, judged and answered with a short plain-text page; any
// request that is not the genuine callback of this sign-in is answered 400
// and changes nothing.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::account {

enum class RedirectKind { code, declined, invalid };

struct RedirectOutcome {
    RedirectKind kind = RedirectKind::invalid;
    std::string code;  // with `code` only
};

inline constexpr std::size_t kRedirectRequestLimit = 16384;
inline constexpr std::size_t kAuthorizationCodeLimit = 8192;

// Compares every byte of equally long texts without an early exit.
bool constant_time_equal(std::string_view a, std::string_view b);
// The trimmed values of the header lines named "Host" (any case).
std::vector<std::string> host_header_values(const std::vector<std::string_view>& header_lines);

// Judges the bytes received on one connection (everything read, the head
// included) against the listener's port and the expected state.
RedirectOutcome judge_redirect_request(std::string_view received, std::uint16_t port, std::string_view expected_state);
// The whole HTTP answer for an outcome.
std::string redirect_answer(RedirectKind kind);

// Reads one request from the accepted stream `fd` (600 ms per read, 2 s in
// all), answers it and returns its outcome. The caller closes the stream.
RedirectOutcome serve_redirect_request(int fd, std::uint16_t port, std::string_view expected_state);

// A non-blocking TCP listener on 127.0.0.1 with a port the system picks.
class LoopbackListener {
public:
    static Result<LoopbackListener> open();
    LoopbackListener(LoopbackListener&& other) noexcept;
    LoopbackListener& operator=(LoopbackListener&&) = delete;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    std::uint16_t port() const { return port_; }

    enum class Accept { stream, none_pending, failed };
    struct Accepted {
        Accept result = Accept::failed;
        int fd = -1;          // with `stream`; owned by the caller
        bool loopback_peer = false;
    };
    Accepted accept_one() const;
    void close();

private:
    LoopbackListener() = default;
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace nolt::account
