#include "core/modrinth_client.hpp"

namespace nolt {

http::ClientConfig modrinth_client_config() {
    http::ClientConfig config;
    config.user_agent = http::kUserAgent;
    config.connect_timeout = std::chrono::seconds(12);
    config.total_timeout = std::chrono::seconds(90);
    config.stall_timeout = std::chrono::milliseconds(0);
    config.proxy_from_environment = true;
    config.max_redirects = 0;
    config.judge_redirect = nullptr;  // a 3xx goes back to the caller as it came
    return config;
}

Result<http::Client> modrinth_http_client() { return http::Client::create(modrinth_client_config()); }

}  // namespace nolt
