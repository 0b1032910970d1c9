// Fuzzes the URL parser: whatever it accepts serialises to ASCII text that
// parses again to the same URL, with and without a base, and the navigation
// guard built on it never lets a URL off the program's own origins through.
#include "app/navigation_guard.hpp"
#include "core/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void check_round_trip(const nolt::Url& url) {
    const std::string href = url.href();
    // Printable ASCII; a space only inside an opaque path.
    for (const char c : href) require(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F);
    const auto again = nolt::parse_url(href);
    require(again.has_value());
    require(again->href() == href);
    require(again->origin() == url.origin());
    (void)url.pathname();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Before the first NUL: the base; after it: the input parsed against it.
    const std::size_t split = text.find('\0');
    const std::string_view first = text.substr(0, split);
    const auto url = nolt::parse_url(first);
    if (url) check_round_trip(*url);
    if (nolt::app::allow_navigation(first)) {
        require(url.has_value());
        require(url->username.empty() && url->password.empty() && !url->port);
        require((url->scheme == "nolt" && url->host == "localhost") ||
                ((url->scheme == "http" || url->scheme == "https") && url->host == "nolt.localhost"));
    }
    if (split != std::string_view::npos && url) {
        const auto relative = nolt::parse_url(text.substr(split + 1), &*url);
        if (relative) check_round_trip(*relative);
    }
    return 0;
}
