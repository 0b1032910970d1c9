// Keeping the web view on the program's own pages: the navigation hook of the
// program's plugins, no new windows, and downloads of the page's own files.
#pragma once
#include "app/navigation_guard.hpp"

#include <span>
#include <webkit2/webkit2.h>

namespace nolt::shell {

// Asks `plugins`, in order, before every navigation of `web_view` starts; the
// first refusal cancels it silently. The page's own object addresses are
// saved as downloads instead, and no navigation may open a window.
void guard_navigation(WebKitWebView* web_view, std::span<const app::NavigationPlugin> plugins);

// Saves downloads of the page's own files into the user's download folder
// under a name that replaces nothing; every other download is cancelled.
void handle_downloads(WebKitWebContext* web_context);

}  // namespace nolt::shell
