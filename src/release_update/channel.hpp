// The release channel the build trusts (its address and verification key are
// build settings), the HTTP client for it, file addresses in its folder, the
// bounded fetch of `release.json`, the flag that lets one update operation run
// at a time, and the update check.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "core/url.hpp"
#include "release_update/envelope.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace nolt::release_update {

struct ReleaseChannel {
    Url url;          // https, a domain host, a folder path ending in '/'
    std::string key;  // the 32-byte Ed25519 public key
};

enum class ChannelState { configured, disabled, invalid };

struct ChannelConfig {
    ChannelState state = ChannelState::disabled;
    ReleaseChannel channel;  // when configured
    std::string message;     // when invalid
};

// Judges the build settings; reads nothing from outside.
ChannelConfig release_channel_config();
// The configured channel, or the reason there is none.
Result<ReleaseChannel> trusted_release_channel();
// {"state": "configured" | "disabled" | "invalid", "current": "1.0.0"}.
nlohmann::ordered_json update_configuration_json();

// No redirects, no proxy at all, the program's user agent.
Result<http::Client> release_channel_client();
// The address of `name` inside the channel folder.
Result<std::string> release_file_url(const Url& channel, std::string_view name);
// `release.json` of the channel, read under its cap and required to be the
// installer kind; the signature is not checked yet.
Result<Envelope> fetch_release_manifest(const http::Client& client, const ReleaseChannel& channel);

// One update operation at a time (check, stage, staged verification,
// install). Taken by compare-and-set, cleared when the owner lets go.
class UpdateInProgress {
public:
    static Result<UpdateInProgress> take();
    UpdateInProgress(UpdateInProgress&& other) noexcept : held_(std::exchange(other.held_, false)) {}
    UpdateInProgress& operator=(UpdateInProgress&&) = delete;
    UpdateInProgress(const UpdateInProgress&) = delete;
    ~UpdateInProgress();

private:
    UpdateInProgress() = default;
    bool held_ = false;
};

struct UpdateCheck {
    bool newer = false;
    Manifest manifest;
};

// The body of the update check: fetch, verify, report; stores nothing.
Result<UpdateCheck> check_for_update();
nlohmann::ordered_json update_check_json(const UpdateCheck& check);

}  // namespace nolt::release_update
