// Serving the embedded page files to the web view under the custom scheme.
#pragma once
#include "app/context.hpp"

#include <webkit2/webkit2.h>

namespace nolt::shell {

// Registers the "nolt" scheme on `web_context`: a secure, CORS-enabled origin
// whose files come from the page table of `context`. `context` must outlive
// the web context.
void register_page_scheme(WebKitWebContext* web_context, const app::AppContext& context);

}  // namespace nolt::shell
