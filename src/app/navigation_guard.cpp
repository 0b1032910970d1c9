/*
 * Decides which URLs the window may open, and maps the http(s) form of a page to the custom
 * scheme. Both decisions go through one check on the parsed URL, so a URL refused for navigation
 * is never rewritten either. The origin helpers work separately from that check.
 */
#include "app/navigation_guard.hpp"

#include "app/ipc.hpp"
#include "core/url.hpp"

namespace nolt::app {
namespace {

bool allowed(const std::optional<Url>& url) {
    if (!url || !url->host) return false;
    if (!url->username.empty() || !url->password.empty()) return false;
    // An explicit port is refused for the custom scheme as well as for http and https.
    if (url->port) return false;
    if (url->scheme == kPageScheme) return url->host == kPageHost;
    if (url->scheme == "http" || url->scheme == "https") return url->host == kLocalHostName;
    return false;
}

}  // namespace

bool allow_navigation(std::string_view url) { return allowed(parse_url(url)); }

std::optional<std::string> page_url_for_local_host(std::string_view url) {
    const auto parsed = parse_url(url);
    // Passing allowed() proves that the URL parsed, so `parsed` may be dereferenced below. A
    // custom-scheme URL needs no mapping and yields nothing.
    if (!allowed(parsed) || parsed->scheme == kPageScheme) return std::nullopt;
    std::string page = std::string(kPageScheme) + "://" + std::string(kPageHost) + parsed->pathname();
    if (parsed->query) page += "?" + *parsed->query;
    if (parsed->fragment) page += "#" + *parsed->fragment;
    return page;
}

std::string origin_of(std::string_view url) {
    const auto parsed = parse_url(url);
    if (!parsed || !parsed->host || parsed->host->empty()) return "";
    std::string origin = parsed->scheme + "://" + *parsed->host;
    if (parsed->port) origin += ":" + std::to_string(*parsed->port);
    return origin;
}

bool is_own_blob_url(std::string_view url) {
    constexpr std::string_view kBlob = "blob:";
    if (!url.starts_with(kBlob)) return false;
    const std::string_view inner = url.substr(kBlob.size());
    // The inner URL's origin must be exactly the page origin, so
    // "blob:nolt://localhost.evil/..." does not pass.
    return inner.starts_with(kLocalPageOrigin) && inner.substr(kLocalPageOrigin.size()).starts_with("/");
}

}  // namespace nolt::app
