// The network edge of the game installation: the download client, checked
// GETs from Mojang's hosts, capped and verified metadata bodies, the typed
// fields read from Mojang's JSON, and the only URLs the installation accepts.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::downloader {

inline constexpr std::uint64_t kMetadataCap = 8'388'608;
inline constexpr std::uint64_t kMaxFileSize = 268'435'456;

// No redirects, 15 s to connect, 180 s for each wait on the head or the body,
// the system proxy.
Result<http::Client> build_download_client();

// GET with the vanilla cancel check first; a status outside 2xx is an error.
Result<http::Response> mojang_get(const http::Client& client, const std::string& url);

// A whole metadata body of at most 8 MiB.
Result<std::string> fetch_metadata_capped(const http::Client& client, const std::string& url);

// As above, then the body must have `expected_sha1` (and `expected_size`).
Result<std::string> fetch_verified_metadata(const http::Client& client, const std::string& url,
                                            std::string_view expected_sha1,
                                            std::optional<std::uint64_t> expected_size);

// A JSON value, or the reader's fault naming line and column.
Result<nlohmann::json> parse_json_value(std::string_view bytes);

// Typed fields of Mojang's documents.
Result<std::string> read_sha1_field(const nlohmann::json& value, std::string_view key);
Result<std::string> read_text_field(const nlohmann::json& value, std::string_view key);
Result<std::uint64_t> read_size_field(const nlohmann::json& value);
// The same checks of a member already found (null: missing).
Result<std::string> check_sha1_member(const nlohmann::json* member, std::string_view key);
Result<std::uint64_t> check_size_member(const nlohmann::json* member);

// The first manifest entry that is the stable release `version`.
Result<nlohmann::json> find_release_entry(const nlohmann::json& manifest, const std::string& version);

// The expected URLs, built from the configured hosts and verified values.
struct Endpoints {
    std::string meta_host;
    std::string data_host;
    std::string libraries_host;
    std::string resources_host;

    static Endpoints from_settings();
    std::string manifest() const;
    std::string package(std::string_view sha1, std::string_view id) const;
    std::string object(std::string_view sha1, std::string_view file_name) const;
    std::string library(std::string_view path) const;
    std::string resource(std::string_view hash) const;
};

}  // namespace nolt::downloader
