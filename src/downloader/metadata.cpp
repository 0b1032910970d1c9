/*
 * Fetches Mojang's metadata over HTTPS and reads checked values out of it. A request goes through
 * mojang_get, which passes on the cancel flag and refuses a status outside 2xx;
 * fetch_metadata_capped limits the body, and fetch_verified_metadata then compares size and digest
 * before handing the bytes over. The field readers turn missing or malformed members into errors,
 * and Endpoints builds the URLs that the plan compares with those in the documents. Failures
 * travel back as Result values, and no state is kept here between calls.
 */
#include "downloader/metadata.hpp"

#include "core/digest.hpp"
#include "core/file_verify.hpp"
#include "core/json.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "downloader/flags.hpp"

#include <array>

namespace nolt::downloader {
namespace {

constexpr std::string_view kMissingField = "Brakuje pola {} w metadanych.";
constexpr const char* kBadSha1 = "Nieprawidłowa suma SHA-1.";
constexpr const char* kBadSize = "Nieprawidłowy rozmiar pliku.";
constexpr const char* kMetadataTooLarge = "Metadane przekraczają limit rozmiaru.";
constexpr const char* kBadManifest = "Nieprawidłowy manifest.";
constexpr const char* kNoStableVersion = "Nie znaleziono stabilnej wersji.";
constexpr const char* kMetadataMismatch = "Metadane nie zgadzają się z sumą lub rozmiarem Mojang.";

std::string missing_field(std::string_view key) { return fill_template(kMissingField, {key}); }

}  // namespace

Result<http::Client> build_download_client() {
    http::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(15);
    config.stall_timeout = std::chrono::seconds(180);
#ifdef NOLT_TEST_HOOKS
    if (const auto wait = settings().game_files_wait_ms; wait > 0) config.stall_timeout = std::chrono::milliseconds(wait);
#endif
    config.proxy_from_environment = true;
    // With redirects off, a body is taken from the address that was asked for, which keeps the
    // exact URL check in the plan meaningful.
    config.max_redirects = 0;
    // The fast groups first: each of the eight workers opens a connection of
    // its own, and a system list that puts P-384 first costs several
    // milliseconds of every handshake. Every group stays on offer.
    config.key_exchange_groups = "X25519:P-256:P-384:P-521";
    return http::Client::create(std::move(config));
}

Result<http::Response> mojang_get(const http::Client& client, const std::string& url) {
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    http::Request request;
    request.url = url;
    // The request holds a pointer to the flag, which stays valid after this function returns
    // because the flag is a static.
    request.cancel = &cancel;
    request.cancelled_message = kDownloadCancelledMessage;
    NOLT_TRY(http::Response response, client.send(std::move(request)));
    if (!response.success()) return fail("Serwer Mojang zwrócił HTTP " + std::to_string(response.status()) + ".");
    return response;
}

Result<std::string> fetch_metadata_capped(const http::Client& client, const std::string& url) {
    NOLT_TRY(http::Response response, mojang_get(client, url));
    // An announced length over the cap ends the request before any body is read. A missing or too
    // small announcement is caught by the count in the loop below.
    if (auto announced = response.announced_length(); announced && *announced > kMetadataCap) {
        return fail(kMetadataTooLarge);
    }
    std::string body;
    std::array<char, 64 * 1024> piece{};
    for (;;) {
        // One byte past the cap is enough to refuse the body.
        const std::size_t want = std::min<std::uint64_t>(piece.size(), kMetadataCap + 1 - body.size());
        // Zero means the body already holds 8,388,609 bytes, one over the cap, and the size check
        // after the loop refuses it. With 8,388,600 bytes held, the next read asks for at most 9.
        if (want == 0) break;
        NOLT_TRY(std::size_t n, response.read(std::span<char>(piece.data(), want)));
        if (n == 0) break;
        body.append(piece.data(), n);
    }
    // Checked once more after the loop, so a body that arrived while the install was being
    // cancelled is dropped.
    if (vanilla_cancel_flag().load()) return fail(kDownloadCancelledMessage);
    if (body.size() > kMetadataCap) return fail(kMetadataTooLarge);
    return body;
}

Result<std::string> fetch_verified_metadata(const http::Client& client, const std::string& url,
                                            std::string_view expected_sha1,
                                            std::optional<std::uint64_t> expected_size) {
    NOLT_TRY(std::string body, fetch_metadata_capped(client, url));
    // The cheap size comparison comes first and spares hashing a body of the wrong length; without
    // an expected size the digest decides alone.
    if (expected_size && body.size() != *expected_size) return fail(kMetadataMismatch);
    // This compares text exactly, so expected_sha1 has to be in lower case, the form
    // check_sha1_member insists on.
    if (sha1_hex(body) != expected_sha1) return fail(kMetadataMismatch);
    return body;
}

Result<nlohmann::json> parse_json_value(std::string_view bytes) { return json::parse(bytes); }

Result<std::string> read_sha1_field(const nlohmann::json& value, std::string_view key) {
    return check_sha1_member(json::find_member(value, key), key);
}

Result<std::string> check_sha1_member(const nlohmann::json* member, std::string_view key) {
    if (!member) return fail(missing_field(key));
    // The type is tested before get_ref, which throws when the member is not a string.
    if (!member->is_string() || !is_lower_hex(member->get_ref<const std::string&>(), kSha1HexDigits)) {
        return fail(kBadSha1);
    }
    return member->get<std::string>();
}

Result<std::string> read_text_field(const nlohmann::json& value, std::string_view key) {
    const nlohmann::json* member = json::find_member(value, key);
    if (!member || !member->is_string()) return fail(missing_field(key));
    return member->get<std::string>();
}

Result<std::uint64_t> read_size_field(const nlohmann::json& value) {
    return check_size_member(json::find_member(value, "size"));
}

Result<std::uint64_t> check_size_member(const nlohmann::json* member) {
    if (!member) return fail(kBadSize);
    auto size = json::as_unsigned(*member);
    // The limit is inclusive: 268,435,456 passes and 268,435,457 fails. Unlike the text fields, a
    // missing size gives the same message as a bad one.
    if (!size || *size > kMaxFileSize) return fail(kBadSize);
    return *size;
}

Endpoints Endpoints::from_settings() {
    // All four hosts come from one copy of the settings, so a change made meanwhile cannot mix old
    // and new hosts.
    const Settings s = settings();
    return {s.mojang_meta_host, s.mojang_data_host, s.mojang_libraries_host, s.mojang_resources_host};
}

std::string Endpoints::manifest() const { return "https://" + meta_host + "/mc/game/version_manifest_v2.json"; }

std::string Endpoints::package(std::string_view sha1, std::string_view id) const {
    return "https://" + meta_host + "/v1/packages/" + std::string(sha1) + "/" + std::string(id) + ".json";
}

// The parts are joined without escaping. client_jar_task therefore checks file_name as a safe path
// segment and reads the SHA-1 through its field check before calling this.
std::string Endpoints::object(std::string_view sha1, std::string_view file_name) const {
    return "https://" + data_host + "/v1/objects/" + std::string(sha1) + "/" + std::string(file_name);
}

std::string Endpoints::library(std::string_view path) const { return "https://" + libraries_host + "/" + std::string(path); }

std::string Endpoints::resource(std::string_view hash) const {
    // The first two digits form a folder: a hash starting with "ab12" gives "/ab/ab12…".
    // add_asset_objects uses the same layout on disk.
    return "https://" + resources_host + "/" + std::string(hash.substr(0, 2)) + "/" + std::string(hash);
}

Result<nlohmann::json> find_release_entry(const nlohmann::json& manifest, const std::string& version) {
    const nlohmann::json* versions = json::find_member(manifest, "versions");
    if (!versions || !versions->is_array()) return fail(kBadManifest);
    for (const nlohmann::json& entry : *versions) {
        const nlohmann::json* id = json::find_member(entry, "id");
        const nlohmann::json* type = json::find_member(entry, "type");
        // An entry with a missing or non-string id or type is skipped rather than failing the
        // search, and so is a matching id whose type is not "release". The entry is returned as a
        // copy, independent of the manifest.
        if (id && id->is_string() && *id == version && type && type->is_string() && *type == "release") return entry;
    }
    return fail(kNoStableVersion);
}

}  // namespace nolt::downloader
