// Blocking HTTP over libcurl. Each caller configures its own client; a response
// shows its status and announced length before any body byte is read, and the
// body is pulled in bounded pieces so a cap is an error, never a truncation.
#pragma once
#include "core/result.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace nolt::http {

inline constexpr const char* kUserAgent = "NOLT-Client/1.0.0";

// Judges one redirect hop: `hop` counts from 1, `target` is the absolute
// address the answer points to. An error stops the request with that text.
using RedirectJudge = std::function<Result<void>(int hop, const std::string& target)>;

struct ClientConfig {
    std::string user_agent = kUserAgent;
    std::chrono::milliseconds connect_timeout{15'000};
    // Longest wait for the next byte (head or body); zero means no limit.
    std::chrono::milliseconds stall_timeout{0};
    // Whole request, body included; zero means no limit.
    std::chrono::milliseconds total_timeout{0};
    bool proxy_from_environment = true;
    bool https_only = false;
    // Redirects are handed back unless a judge is set; then up to
    // `max_redirects` hops are followed, each judged first.
    int max_redirects = 0;
    RedirectJudge judge_redirect;
    std::string too_many_redirects_message = "Zbyt wiele przekierowań.";
    // TLS key-exchange groups in order of preference ("X25519:P-256"); empty
    // keeps the system's own list.
    std::string key_exchange_groups;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Seen between body pieces and while waiting for data.
    const std::atomic<bool>* cancel = nullptr;
    std::string cancelled_message = "Anulowano.";
};

class Response {
public:
    Response(Response&&) noexcept;
    Response& operator=(Response&&) noexcept;
    ~Response();

    int status() const;
    bool success() const { return status() >= 200 && status() < 300; }
    // The Content-Length the server announced, if any.
    std::optional<std::uint64_t> announced_length() const;
    // The first value of a response header (name compared without case).
    std::optional<std::string> header(std::string_view name) const;
    // The address that gave this answer, after any followed hops.
    const std::string& url() const;

    // Fills up to `out.size()` (at most 64 KiB per call) body bytes; 0 means the
    // body ended. Transport errors, stalls, time-outs and cancel are errors.
    Result<std::size_t> read(std::span<char> out);
    // The whole body, refused with `too_large_message` above `cap` bytes.
    Result<std::string> read_all(std::uint64_t cap, const std::string& too_large_message);
    // Body bytes received so far.
    std::uint64_t received() const;

    struct Impl;

private:
    friend class Client;
    explicit Response(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class Client {
public:
    // Fails when libcurl cannot be set up.
    static Result<Client> create(ClientConfig config);

    // Sends the request and returns once the head of the final answer is in.
    Result<Response> send(Request request) const;
    Result<Response> get(std::string url, const std::atomic<bool>* cancel = nullptr) const;

    const ClientConfig& config() const;

    struct Shared;

private:
    explicit Client(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
};

}  // namespace nolt::http
