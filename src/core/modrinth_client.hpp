// The HTTP client for the Modrinth API and CDN.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"

namespace nolt {

// User-Agent "NOLT-Client/1.0.0", redirects handed back unfollowed, 12 s to
// connect, 90 s for a whole request, the system's proxy settings.
http::ClientConfig modrinth_client_config();

// A new client with that configuration; one per command body.
Result<http::Client> modrinth_http_client();

}  // namespace nolt
