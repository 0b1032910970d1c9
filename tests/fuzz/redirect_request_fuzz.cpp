// The sign-in's loopback callback reader on arbitrary bytes. Oracles: an
// accepted callback is a GET of at most 16,384 valid UTF-8 bytes whose code
// is 1 to 8,192 printable ASCII bytes; a declined one carries no code; and
// the same bytes always give the same outcome.
#include "account/redirect_listener.hpp"
#include "core/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string received(reinterpret_cast<const char*>(data), size);
    const std::string state(43, 'S');
    const auto outcome = nolt::account::judge_redirect_request(received, 53682, state);
    const auto again = nolt::account::judge_redirect_request(received, 53682, state);
    if (outcome.kind != again.kind || outcome.code != again.code) std::abort();
    if (outcome.kind == nolt::account::RedirectKind::invalid) {
        if (!outcome.code.empty()) std::abort();
        return 0;
    }
    if (size > nolt::account::kRedirectRequestLimit || !nolt::is_valid_utf8(received) || !received.starts_with("GET /?")) std::abort();
    if (received.find(state) == std::string::npos && received.find('%') == std::string::npos) std::abort();
    if (outcome.kind == nolt::account::RedirectKind::declined) {
        if (!outcome.code.empty()) std::abort();
        return 0;
    }
    if (outcome.code.empty() || outcome.code.size() > nolt::account::kAuthorizationCodeLimit) std::abort();
    for (const char c : outcome.code) {
        if (c < 0x21 || c > 0x7E) std::abort();
    }
    return 0;
}
