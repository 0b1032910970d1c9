#include "app/csp.hpp"

namespace nolt::app {

Policy release_policy(const Settings& settings) {
    // Commands travel over the web view's script message channel, which no
    // policy governs, so connect-src names no channel origin of its own.
    return {
        {"base-uri", "'none'"},
        {"connect-src", "'self' https://" + settings.mojang_meta_host},
        {"default-src", "'self'"},
        {"font-src", "'self'"},
        {"form-action", "'none'"},
        {"frame-ancestors", "'none'"},
        {"frame-src", "'none'"},
        {"img-src", "'self' data: blob: https://" + settings.modrinth_cdn_host},
        // The web view's media player reads no custom-scheme address, so the
        // page plays its video from an object address made of the fetched file.
        {"media-src", "'self' blob:"},
        {"object-src", "'none'"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
    };
}

Policy development_policy(const Settings& settings) {
    Policy policy = release_policy(settings);
    policy["connect-src"] +=
        " ws://localhost:1420 ws://127.0.0.1:1420 ws://localhost:1421 ws://127.0.0.1:1421";
    policy["script-src"] = "'self' 'unsafe-inline'";
    return policy;
}

std::string policy_header(const Policy& policy, std::span<const std::string> hash_sources) {
    std::string header;
    for (const auto& [directive, sources] : policy) {
        if (!header.empty()) header += "; ";
        header += directive + " " + sources;
        if (directive == "script-src") {
            for (const std::string& hash : hash_sources) header += " " + hash;
        }
    }
    return header;
}

}  // namespace nolt::app
