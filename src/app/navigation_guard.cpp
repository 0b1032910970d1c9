#include "app/navigation_guard.hpp"

#include "app/ipc.hpp"
#include "app/url_origin.hpp"

namespace nolt::app {

bool allow_navigation(std::string_view url) {
    const auto parts = split_url(url);
    if (!parts) return false;
    if (!parts->username.empty() || !parts->password.empty()) return false;
    if (parts->port) return false;
    if (parts->scheme == kPageScheme) return parts->host == kPageHost;
    if (parts->scheme == "http" || parts->scheme == "https") return parts->host == kLocalHostName;
    return false;
}

std::optional<std::string> page_url_for_local_host(std::string_view url) {
    if (!allow_navigation(url)) return std::nullopt;
    const auto parts = split_url(url);
    if (parts->scheme == kPageScheme) return std::nullopt;
    std::string page = std::string(kPageScheme) + "://" + std::string(kPageHost);
    if (!parts->rest.starts_with('/')) page += '/';
    page += parts->rest;
    return page;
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
