/*
 * Turns the build's settings into a usable release channel and asks that channel whether a newer
 * release exists. The configuration is worked out from the settings on each call and is not cached
 * here. A check takes the process-wide flag, gets the channel, makes a client, downloads the
 * manifest under a size cap and then hands the envelope to verify_release with the channel's key
 * and the current time. Until that last step succeeds the downloaded values are unproven. The flag
 * is the only mutable state shared between calls, and the object that took it clears it on
 * destruction.
 */
#include "release_update/channel.hpp"

#include "core/safe_name.hpp"
#include "core/settings.hpp"
#include "release_update/messages.hpp"

#include <array>
#include <atomic>
#include <chrono>

namespace nolt::release_update {
namespace {

constexpr std::string_view kNoClient = "Nie można przygotować klienta aktualizacji.";
constexpr std::string_view kBadFileName = "Nieprawidłowa nazwa pliku wydania.";
constexpr std::string_view kBadFileAddress = "Nieprawidłowy adres wydania.";
constexpr std::string_view kCannotConnect = "Nie można połączyć się z kanałem wydań.";
constexpr std::string_view kNoManifest = "Kanał wydań nie zwrócił manifestu.";
constexpr std::string_view kManifestTooLarge = "Manifest wydania jest zbyt duży.";
constexpr std::string_view kCannotReadManifest = "Nie można odczytać manifestu.";

constexpr std::uint64_t kMaxManifestBytes = 16'384;

std::atomic<bool> update_flag{false};

bool address_passes(const std::string& text) {
    if (text.find('%') != std::string::npos || text.find('\\') != std::string::npos) return false;
    const auto url = parse_url(text);
    if (!url || url->host_kind != UrlHostKind::domain || !url->host || url->scheme != "https") return false;
    if (!url->username.empty() || !url->password.empty() || url->port || url->query || url->fragment) return false;
    const std::string& host = *url->host;
    if (host.find('.') == std::string::npos || host.ends_with('.')) return false;
    // The text must equal what the parser writes back, so an address the parser had to normalise
    // is refused.
    if (url->href() != text) return false;
    for (const auto& segment : url->path) {
        // Empty segments are let through, since a path ending in '/' can leave one at its end.
        if (!segment.empty() && !is_safe_path_segment(segment)) return false;
    }
    return true;
}

}  // namespace

ChannelConfig release_channel_config() {
    const Settings s = settings();
    if (s.release_channel_url.empty()) return {};
    // The address text is the default message; a key that fails to decode replaces it with the
    // decoder's own text.
    ChannelConfig invalid{ChannelState::invalid, {}, std::string(kBadChannelAddress)};
    if (!address_passes(s.release_channel_url)) return invalid;
    auto key = decode_verification_key(s.update_public_key);
    if (!key) {
        invalid.message = key.error();
        return invalid;
    }
    // The second parse is dereferenced without a test, which holds only because address_passes has
    // already parsed the same text from the same copy of the settings.
    return {ChannelState::configured, {*parse_url(s.release_channel_url), std::move(*key)}, {}};
}

Result<ReleaseChannel> trusted_release_channel() {
    ChannelConfig config = release_channel_config();
    switch (config.state) {
        case ChannelState::configured: return std::move(config.channel);
        case ChannelState::invalid: return fail(std::move(config.message));
        case ChannelState::disabled: break;
    }
    return fail(std::string(kNoTrustedChannel));
}

nlohmann::ordered_json update_configuration_json() {
    static constexpr const char* kStates[] = {"configured", "disabled", "invalid"};
    // The enum value is the index, so the names must stay in the order in which ChannelState
    // declares its values.
    return {{"state", kStates[static_cast<int>(release_channel_config().state)]},
            {"current", std::string(current_release_version)}};
}

Result<http::Client> release_channel_client() {
    http::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(10);
    config.total_timeout = std::chrono::seconds(180);
    config.proxy_from_environment = false;
    config.max_redirects = 0;
    auto client = http::Client::create(std::move(config));
    if (!client) return fail(std::string(kNoClient));
    return client;
}

Result<std::string> release_file_url(const Url& channel, std::string_view name) {
    if (!is_safe_path_segment(name)) return fail(std::string(kBadFileName));
    // The name is resolved relative to the channel address, so it has to be proven a single path
    // segment first.
    const auto url = parse_url(name, &channel);
    if (!url) return fail(std::string(kBadFileAddress));
    return url->href();
}

Result<Envelope> fetch_release_manifest(const http::Client& client, const ReleaseChannel& channel) {
    NOLT_TRY(const std::string url, release_file_url(channel.url, "release.json"));
    auto response = client.get(url);
    if (!response) return fail(std::string(kCannotConnect));
    if (!response->success()) return fail(std::string(kNoManifest));
    // An announced length over the cap is refused before the body is read. When none is announced,
    // or it is too small, the loop below still enforces the cap.
    if (const auto length = response->announced_length(); length && *length > kMaxManifestBytes) {
        return fail(std::string(kManifestTooLarge));
    }
    // One byte over the cap tells a body that runs on from one that ends there.
    std::string body;
    std::array<char, 4096> piece{};
    // Before a read the body holds at most 16,384 bytes and a read adds at most 4,096, so it never
    // grows past 20,480. A body of exactly 16,384 bytes is accepted.
    for (;;) {
        auto n = response->read(piece);
        if (!n) return fail(std::string(kCannotReadManifest));
        if (*n == 0) break;
        body.append(piece.data(), *n);
        if (body.size() > kMaxManifestBytes) return fail(std::string(kManifestTooLarge));
    }
    auto envelope = decode_release_envelope(body);
    if (!envelope) return fail(std::string(kBadManifest));
    NOLT_TRY_VOID(require_installer_release(*envelope));
    return envelope;
}

Result<UpdateInProgress> UpdateInProgress::take() {
    bool expected = false;
    if (!update_flag.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return fail(std::string(kUpdateRunning));
    }
    UpdateInProgress taken;
    // The return moves this object into the result. The move constructor clears held_ in the
    // source, so destroying the local does not free the flag early.
    taken.held_ = true;
    return taken;
}

UpdateInProgress::~UpdateInProgress() {
    if (held_) update_flag.store(false, std::memory_order_release);
}

Result<UpdateCheck> check_for_update() {
    // This has to be a named local: it keeps other update operations out until the function
    // returns.
    NOLT_TRY(const UpdateInProgress flag, UpdateInProgress::take());
    NOLT_TRY(const ReleaseChannel channel, trusted_release_channel());
    NOLT_TRY(const http::Client client, release_channel_client());
    NOLT_TRY(Envelope envelope, fetch_release_manifest(client, channel));
    // The clock is read after the download, so time spent fetching counts towards the manifest's
    // expiry.
    NOLT_TRY(const std::uint64_t now, unix_time_now());
    NOLT_TRY(const bool newer, verify_release(envelope, channel.key, current_release_version, now));
    return UpdateCheck{newer, std::move(envelope.manifest)};
}

nlohmann::ordered_json update_check_json(const UpdateCheck& check) {
    const Manifest& m = check.manifest;
    // verify_release fails on an older release, so false here means the same version.
    return {{"state", check.newer ? "available" : "current"},
            {"current", std::string(current_release_version)},
            {"version", m.version},
            {"bytes", m.bytes},
            {"sha256", m.sha256},
            {"expiresAt", m.expires_at}};
}

}  // namespace nolt::release_update
