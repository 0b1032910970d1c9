// The navigation guard: keeps the window on the program's own pages.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nolt::app {

// The shell's custom scheme, the host its pages live on, and the local host
// name (the scheme's name + ".localhost") under which http and https reach them.
inline constexpr std::string_view kPageScheme = "nolt";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kLocalHostName = "nolt.localhost";
inline constexpr std::string_view kStartPageUrl = "nolt://localhost/index.html";

// True lets a navigation to `url` start; every URL off the program's own
// origins is refused. Path, query and fragment play no part.
bool allow_navigation(std::string_view url);

// A program plugin as the shell asks it before each navigation; the first
// refusal wins.
struct NavigationPlugin {
    std::string_view name;
    bool (*allow)(std::string_view url);
};
inline constexpr NavigationPlugin kNavigationPlugin{"nolt-navigation", allow_navigation};

// For an http(s) URL on the local host name: the same page under the custom
// scheme, which is where the window's pages are served from.
std::optional<std::string> page_url_for_local_host(std::string_view url);

// "scheme://host[:port]" of a URL with a host, the custom scheme's included
// (whose standard origin would be opaque), or "" for any other text.
std::string origin_of(std::string_view url);

// Whether `url` is an object address made by the program's own page.
bool is_own_blob_url(std::string_view url);

}  // namespace nolt::app
