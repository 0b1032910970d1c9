/*
 * Builds request addresses for the Modrinth API, reads its answers under size caps, and picks
 * checked values out of the JSON. A request runs from api_url through get_json to
 * read_modrinth_body, which turns bad statuses and oversized bodies into failures before any
 * parsing. The JSON readers all rest on member, so a missing key or a value of the wrong type
 * comes out as none, false, zero or empty rather than as an error. File and icon addresses pass
 * is_plain_cdn_url first and are then matched against the project they should belong to. Nothing
 * is kept between calls; the API and CDN hosts come from the settings each time.
 */
#include "modrinth/api.hpp"

#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "instance_store/profile.hpp"

#include <algorithm>
#include <array>

namespace nolt::modrinth {
namespace {

// Longest file or icon address accepted, in bytes, tested before the text is parsed.
constexpr std::size_t kMaxUrlBytes = 1024;

// Plain ASCII ranges, so the answer does not depend on the locale and bytes of multi-byte
// characters are refused.
bool is_id_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Elements without a string "dependency_type" are passed over, and a value that is no array counts
// as 0. The type is compared exactly, case included.
std::uint64_t count_dependencies(const nlohmann::json& dependencies, std::string_view type) {
    if (!dependencies.is_array()) return 0;
    return static_cast<std::uint64_t>(std::count_if(dependencies.begin(), dependencies.end(), [&](const auto& d) {
        const auto* t = member(d, "dependency_type");
        return t && t->is_string() && t->template get_ref<const std::string&>() == type;
    }));
}


// Rewrites both spellings of an escaped plus, so "a%2Bb" and "a%2bb" become "a+b". Other escapes
// stay as they are, which keeps the result fit only for comparing, not for fetching.
std::string with_plus_signs(std::string text) {
    for (const std::string_view escape : {"%2B", "%2b"}) {
        // The search resumes one past the "+" just written, as the text has shrunk by two bytes
        // there.
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + 1))
            text.replace(at, escape.size(), "+");
    }
    return text;
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return text.ends_with(s); });
}

}  // namespace

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass for values below 32.
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 32 || b == 127) return true;
        // U+0080 to U+009F are written C2 80 to C2 9F.
        if (b == 0xC2 && i + 1 < text.size()) {
            // C2 85 (U+0085) is caught here, while C2 A0 (a no-break space) is let through. A C2
            // at the very end has no next byte to test and is ignored.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

bool is_modrinth_id(std::string_view text) {
    return text.size() == 8 && std::all_of(text.begin(), text.end(), is_id_char);
}

std::string api_base() { return "https://" + settings().modrinth_api_host + "/v2"; }

// Only the query is encoded. The path is appended as given, so it must start with "/" and already
// be fit for a URL. The first pair follows "?", later ones "&", and an empty query adds neither.
std::string api_url(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query) {
    std::string url = api_base();
    url += path;
    char separator = '?';
    for (const auto& [key, value] : query) {
        url += separator;
        url += form_encode(key);
        url += '=';
        url += form_encode(value);
        separator = '&';
    }
    return url;
}

// The library does the quoting and escaping: fabric becomes ["fabric"], which api_url then
// form-encodes.
std::string json_array_of(std::string_view text) { return nlohmann::json::array({std::string(text)}).dump(); }

Result<std::string> read_modrinth_body(http::Response& response, std::uint64_t cap) {
    // Tested before the general status check, which would otherwise report 429 as a plain HTTP
    // error.
    if (response.status() == 429) return fail(kRateLimitedMessage);
    if (!response.success()) return fail(fill_template(kHttpStatusMessage, {std::to_string(response.status())}));
    // A declared length over the cap fails before the body is read. An answer that declares none,
    // or declares too little, is still held to the cap by read_all.
    if (const auto declared = response.announced_length(); declared && *declared > cap)
        return fail(kDeclaredTooLargeMessage);
    return response.read_all(cap, kOverCapMessage);
}

Result<nlohmann::json> modrinth_json_body(http::Response& response) {
    NOLT_TRY(const std::string body, read_modrinth_body(response, kJsonBodyCap));
    return json::parse(body);
}

Result<nlohmann::json> get_json(const http::Client& client, const std::string& url) {
    NOLT_TRY(http::Response response, client.get(url));
    return modrinth_json_body(response);
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    return json::find_member(object, key);
}

std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool text_member_is(const nlohmann::json& object, std::string_view key, std::string_view expected) {
    const auto text = string_member(object, key);
    return text && *text == expected;
}

bool member_list_has(const nlohmann::json& object, std::string_view key, std::string_view text) {
    const auto* list = member(object, key);
    return list && instance_store::json_list_has_text(*list, text);
}

// The limit counts Unicode scalar values, not bytes, so a multi-byte character is not cut in half.
std::string json_text_field(const nlohmann::json& object, std::string_view key, std::size_t max_chars) {
    const auto text = string_member(object, key);
    return text ? first_scalars(*text, max_chars) : std::string();
}

std::vector<std::string> json_text_list(const nlohmann::json& value, std::size_t max_kept, std::size_t max_bytes) {
    std::vector<std::string> kept;
    if (!value.is_array()) return kept;
    for (const auto& element : value) {
        // Only kept strings count towards the limit: with max_kept 2, the list "a", 5, "b", "c"
        // gives "a" and "b". Strings that are too long are dropped whole, not shortened.
        if (kept.size() >= max_kept) break;
        if (!element.is_string()) continue;
        const auto& text = element.get_ref<const std::string&>();
        if (text.size() > max_bytes || has_control_character(text)) continue;
        kept.push_back(text);
    }
    return kept;
}

std::optional<std::uint64_t> json_counter(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value ? json::as_unsigned(*value) : std::nullopt;
}

bool json_flag(const nlohmann::json& object, std::string_view key) {
    const auto* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::uint64_t count_required_dependencies(const nlohmann::json& dependencies) {
    return count_dependencies(dependencies, "required");
}

std::uint64_t count_incompatible_dependencies(const nlohmann::json& dependencies) {
    return count_dependencies(dependencies, "incompatible");
}

// The result points into `files`, so it is valid only as long as that document lives unchanged.
// Null also covers a list where no element is marked primary; the caller decides what to take
// then.
const nlohmann::json* pick_primary_file(const nlohmann::json& files) {
    if (!files.is_array()) return nullptr;
    for (const auto& file : files)
        if (json_flag(file, "primary")) return &file;
    return nullptr;
}

// Lower-casing serves the suffix test only; the name comes back in its own spelling.
std::optional<std::string> as_zip_file_name(std::string_view name) {
    if (!is_safe_file_name(name) || !ascii_lower(name).ends_with(".zip")) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> file_sha512(const nlohmann::json& file) {
    const auto* hashes = member(file, "hashes");
    const auto digest = hashes ? string_member(*hashes, "sha512") : std::nullopt;
    if (!digest || !is_hex(*digest, kSha512HexDigits)) return std::nullopt;
    // One case for all digests lets later comparisons be plain text equality.
    return ascii_lower(*digest);
}

bool is_plain_cdn_url(const Url& url) {
    return url.scheme == "https" && url.host_kind == UrlHostKind::domain && url.host == settings().modrinth_cdn_host &&
           !url.port && url.username.empty() && url.password.empty() && !url.query && !url.fragment &&
           !url.opaque_path;
}

bool is_cdn_file_url(std::string_view url, std::string_view project_id, std::string_view version_id,
                     std::string_view filename) {
    const auto parsed = parse_url(url);
    if (!parsed || !is_plain_cdn_url(*parsed)) return false;
    const auto& segments = parsed->path;
    // The leading segments are matched exactly; the fifth, the file name, is left to the
    // whole-path comparison below.
    if (segments.size() != 5 || segments[0] != "data" || segments[1] != project_id || segments[2] != "versions" ||
        segments[3] != version_id)
        return false;
    std::string expected;
    for (const std::string_view segment : {std::string_view("data"), project_id, std::string_view("versions"),
                                           version_id, filename}) {
        expected += '/';
        // The expected path is built from raw names, so each segment is encoded before it is set
        // against the URL's path, where a space stands as %20.
        expected += percent_encode(segment, PercentEncodeSet::path_segment);
    }
    const std::string path = parsed->pathname();
    // A plus in a path may be written bare or escaped, so both sides are folded to the bare form:
    // for the file "a+1.jar", both ".../a+1.jar" and ".../a%2B1.jar" match.
    return path == expected || with_plus_signs(path) == with_plus_signs(expected);
}

std::optional<std::string> checked_cdn_file_url(std::string_view url, std::string_view project_id,
                                                std::string_view version_id, std::string_view filename) {
    if (url.size() > kMaxUrlBytes || !is_cdn_file_url(url, project_id, version_id, filename)) return std::nullopt;
    // Parsing succeeded inside is_cdn_file_url, so the result can be used without a test.
    const auto parsed = parse_url(url);
    // Compared with the original text, so an address that parsing would normalise, such as one
    // with an upper-case host, is refused rather than rewritten.
    if (parsed->href() != url) return std::nullopt;
    return std::string(url);
}

std::optional<std::string> modrinth_icon_url(const nlohmann::json& object, std::string_view project_id) {
    const auto text = string_member(object, "icon_url");
    if (!text || text->size() > kMaxUrlBytes) return std::nullopt;
    const auto parsed = parse_url(*text);
    if (!parsed || !is_plain_cdn_url(*parsed)) return std::nullopt;
    const auto& segments = parsed->path;
    if (segments.size() != 3 || segments[0] != "data" || segments[1] != project_id) return std::nullopt;
    const std::string& file = segments[2];
    // The narrow character set leaves out "%", so no escaped character can appear in the file
    // name.
    if (file.empty() || !std::all_of(file.begin(), file.end(), [](char c) {
            return is_id_char(c) || c == '-' || c == '.' || c == '_';
        }))
        return std::nullopt;
    if (!ends_with_any(ascii_lower(file), {".png", ".webp", ".jpg", ".jpeg", ".gif", ".avif"})) return std::nullopt;
    // Unlike checked_cdn_file_url, this accepts text that is not in serialised form and returns
    // the normalised address.
    return parsed->href();
}

}  // namespace nolt::modrinth
