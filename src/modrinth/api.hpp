// The Modrinth repository's access rules: identifiers, request addresses,
// the one reader of its answers (status texts and byte caps), the bounded
// readers of its JSON, and the rules that tie files and icons to its CDN.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "core/url.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kRateLimitedMessage = "Limit zapytań Modrinth. Spróbuj ponownie za chwilę.";
inline constexpr const char* kHttpStatusMessage = "Modrinth zwrócił HTTP {}.";
inline constexpr const char* kDeclaredTooLargeMessage = "Plik lub odpowiedź jest zbyt duża.";
inline constexpr const char* kOverCapMessage = "Przekroczono limit rozmiaru.";

// Most files a version may list, and most dependencies it may declare.
inline constexpr std::size_t kMaxVersionFiles = 30;
inline constexpr std::size_t kMaxDependencies = 100;

// Largest JSON answer of the API.
inline constexpr std::uint64_t kJsonBodyCap = 8ull * 1024 * 1024;

// Exactly 8 of 0-9, A-Z, a-z: project and version ids.
bool is_modrinth_id(std::string_view text);

// Whether UTF-8 text holds a code point below 32 or from 127 to 159.
bool has_control_character(std::string_view text);

// "https://<API host>/v2".
std::string api_base();
// The request address: `path` under the API base, then the query pairs
// form-encoded in the given order.
std::string api_url(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query = {});
// The compact JSON text of a one-element array, as the JSON parameters carry it.
std::string json_array_of(std::string_view text);

// The body of an answer: 429 and other non-2xx statuses, a declared length
// above `cap` and a body longer than `cap` each fail with their text.
Result<std::string> read_modrinth_body(http::Response& response, std::uint64_t cap);
// The answer's body (capped at 8 MiB) parsed as one JSON value of any type.
Result<nlohmann::json> modrinth_json_body(http::Response& response);
// GET of an API address, read with modrinth_json_body.
Result<nlohmann::json> get_json(const http::Client& client, const std::string& url);

// A string member cut to `max_chars` Unicode scalar values; "" when missing
// or not a string.
std::string json_text_field(const nlohmann::json& object, std::string_view key, std::size_t max_chars);
// The string elements of an array, in order, of at most `max_bytes` bytes and
// without control characters, stopping after `max_kept` of them; others are
// skipped. A non-array gives the empty list.
std::vector<std::string> json_text_list(const nlohmann::json& value, std::size_t max_kept, std::size_t max_bytes);
// A counter member (downloads, follows, size): a non-negative integer.
std::optional<std::uint64_t> json_counter(const nlohmann::json& object, std::string_view key);
// Whether a member is JSON true.
bool json_flag(const nlohmann::json& object, std::string_view key);
// A member, or nullptr (also when `object` is no object).
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
// A string member, or none.
std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key);
// Whether a member is the string `expected`.
bool text_member_is(const nlohmann::json& object, std::string_view key, std::string_view expected);
// Whether a member is an array holding the string `text`.
bool member_list_has(const nlohmann::json& object, std::string_view key, std::string_view text);

std::uint64_t count_required_dependencies(const nlohmann::json& dependencies);
std::uint64_t count_incompatible_dependencies(const nlohmann::json& dependencies);

// The first element of a "files" array whose "primary" is JSON true.
const nlohmann::json* pick_primary_file(const nlohmann::json& files);
// The name unchanged when it is a safe file name ending ".zip" in any case.
std::optional<std::string> as_zip_file_name(std::string_view name);
// "hashes"."sha512" of a file when it is 128 hex digits, lower-cased.
std::optional<std::string> file_sha512(const nlohmann::json& file);

// A parsed URL on the CDN host over https with nothing but a path (no port,
// user, password, query or fragment).
bool is_plain_cdn_url(const Url& url);
// Whether `url` is the CDN address of that file:
// https://<CDN host>/data/<project>/versions/<version>/<file name>.
bool is_cdn_file_url(std::string_view url, std::string_view project_id, std::string_view version_id,
                     std::string_view filename);
// The URL text itself when it is at most 1024 bytes, passes is_cdn_file_url
// and is already in its serialised form (so whatever fetches it reads it the
// same way); none otherwise.
std::optional<std::string> checked_cdn_file_url(std::string_view url, std::string_view project_id,
                                                std::string_view version_id, std::string_view filename);
// The serialised "icon_url" of a project or hit when it is a CDN image of
// that project; none otherwise.
std::optional<std::string> modrinth_icon_url(const nlohmann::json& object, std::string_view project_id);

}  // namespace nolt::modrinth
