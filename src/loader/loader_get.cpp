/*
 * Fetches one URL into memory under a byte cap. loader_get sends the request with the client it is
 * given, refuses a non-success status or an announced length above the cap, then reads chunk by
 * chunk, since a body may come without a length. The loader's cancel flag is handed to the client
 * and also checked between chunks. A failure returns just its text and drops what was read.
 */
#include "loader/loader_get.hpp"

#include "loader/loader_status.hpp"
#include "loader/messages.hpp"

#include <array>

namespace nolt::loader {
namespace {

// Also the most that is read between two checks of the cancel flag.
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

std::string http_error_text(const std::string& client_error) { return client_error; }

Result<http::Client> loader_install_client() {
    http::ClientConfig config;
    config.user_agent = http::kUserAgent;
    config.connect_timeout = std::chrono::seconds(15);
    config.total_timeout = std::chrono::seconds(90);
    return http::Client::create(std::move(config));
}

Result<std::string> loader_get(const LoaderSpec& spec, const http::Client& client, const std::string& url,
                               std::uint64_t cap, bool counting) {
    NOLT_TRY_VOID(check_loader_cancel(spec));
    http::Request request;
    request.url = url;
    // The request keeps a pointer to the flag; the flag lives until the process ends, so the
    // pointer cannot dangle.
    request.cancel = &loader_cancel_flag(spec);
    request.cancelled_message = worded(spec, text::kCancelled);
    auto sent = client.send(std::move(request));
    if (!sent) return fail(http_error_text(sent.error()));
    http::Response& response = *sent;
    if (!response.success()) return fail(worded(spec, text::kHttpStatus, std::to_string(response.status())));
    if (auto announced = response.announced_length(); announced && *announced > cap) {
        return fail(worded(spec, text::kResponseTooLarge));
    }
    std::string body;
    std::array<char, kChunkBytes> chunk{};
    for (;;) {
        NOLT_TRY_VOID(check_loader_cancel(spec));
        // Never more than cap + 1 bytes in all: one byte over is enough to refuse.
        const std::uint64_t room = cap - body.size() + 1;
        // With a cap of 100000 the first read asks for 65536 bytes; if it is filled, the next asks
        // for 100001 - 65536 = 34465.
        const std::size_t want = room < chunk.size() ? static_cast<std::size_t>(room) : chunk.size();
        auto n = response.read(std::span<char>(chunk.data(), want));
        if (!n) return fail(http_error_text(n.error()));
        // `want` is at least 1, so zero bytes means the end of the body and not an empty request.
        if (*n == 0) break;
        // Checked before the append, so `body` never exceeds the cap and the subtraction for
        // `room` cannot wrap.
        if (body.size() + *n > cap) return fail(std::string(text::kSizeLimit));
        body.append(chunk.data(), *n);
        if (counting) count_loader_transfer(spec, *n);
    }
    // A cancel that arrives during the last read still turns a complete body into a failure.
    NOLT_TRY_VOID(check_loader_cancel(spec));
    return body;
}

}  // namespace nolt::loader
