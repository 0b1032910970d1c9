// Capped GET requests to a loader's metadata service and Maven repositories.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "loader/loader_spec.hpp"

#include <cstdint>
#include <string>

namespace nolt::loader {

// The display text of an HTTP client error. The client already words its
// failures for the user, so the text passes through unchanged.
std::string http_error_text(const std::string& client_error);

// The install run's client: User-Agent "NOLT-Client/1.0.0", 15 s to connect,
// 90 s for a whole request.
Result<http::Client> loader_install_client();

// The body of `url`, at most `cap` bytes. Stops at the loader's cancel flag;
// with `counting` each chunk is added to the loader's `transferred` counter.
Result<std::string> loader_get(const LoaderSpec& spec, const http::Client& client, const std::string& url,
                               std::uint64_t cap, bool counting);

}  // namespace nolt::loader
