/*
 * Judges skin data without any I/O: it reads the size from fixed offsets in the PNG header,
 * reduces the active skin's address to a bare hash, and builds the upload body. `active_skin`
 * picks the entry and `texture_hash` vets its address, so a caller can build its own address from
 * the hash. The PNG check covers the header and total size; pixel data is not decoded.
 */
#include "account/skin_rules.hpp"

#include "core/text.hpp"
#include "core/url.hpp"

#include <algorithm>

namespace nolt::account {
namespace {

using namespace std::string_view_literals;

// The PNG signature, then the first chunk: 13 bytes of IHDR.
constexpr std::string_view kPngStart = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR"sv;
// 8 bytes of signature, 4 of length, 4 of type, 13 of IHDR data and 4 of checksum.
constexpr std::size_t kShortestSkinPng = 33;

constexpr std::string_view kNoActiveSkin = "Konto nie ma własnej aktywnej tekstury.";
constexpr std::string_view kNoTextureUrl = "Brak tekstury konta.";
constexpr std::string_view kBadTextureUrl = "Nieprawidłowy adres tekstury.";
constexpr std::string_view kTextureUrlRefused = "Odrzucono adres skina.";

// The caller ensures that four bytes exist at `at`. The cast keeps bytes of 0x80 and above from
// being sign-extended; 00 00 00 40 gives 64.
std::uint32_t big_endian_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The hash of a texture address on `texture_host`, or the refusal.
Result<std::string> texture_hash(const std::string& address, std::string_view texture_host) {
    const auto url = parse_url(address);
    if (!url) return fail(std::string(kBadTextureUrl));
    // The scheme may be http because only the hash is kept from the address. A port, credentials,
    // query or fragment refuses it.
    const bool plain = (url->scheme == "http" || url->scheme == "https") && url->host && *url->host == texture_host && !url->port &&
                       url->username.empty() && url->password.empty() && !url->query && !url->fragment;
    const auto path = url->pathname();
    if (!plain || !path.starts_with(kTexturePath)) return fail(std::string(kTextureUrlRefused));
    auto hash = path.substr(kTexturePath.size());
    // Hex digits alone rule out slashes, dots and percent signs, so nothing can extend the path.
    // An empty rest fails the length test.
    if (hash.size() < 32 || hash.size() > 64 || !std::all_of(hash.begin(), hash.end(), is_hex_digit)) return fail(std::string(kTextureUrlRefused));
    return hash;
}

// A missing or non-text variant counts as the classic model. Letter case is ignored, so "SLIM" is
// slim too.
bool variant_is_slim(const nlohmann::json& skin) {
    const auto found = skin.find("variant");
    if (found == skin.end() || !found->is_string()) return false;
    const auto& text = found->get_ref<const std::string&>();
    return text.size() == 4 && ascii_lower(text) == "slim";
}

}  // namespace

bool is_skin_png(std::string_view bytes) {
    // The length is tested first, which makes the fixed offsets below valid to read.
    if (bytes.size() < kShortestSkinPng || bytes.size() > kSkinPngLimit || !bytes.starts_with(kPngStart)) return false;
    const auto height = skin_png_height(bytes);
    // The width follows 8 + 4 + 4 = 16 bytes of signature, length and type, and the height comes
    // at 20. 64×32 passes, 128×128 does not.
    return big_endian_at(bytes, 16) == 64 && (height == 64 || height == 32);
}

// Text too short to hold the field gives 0, which matches no allowed height.
std::uint32_t skin_png_height(std::string_view bytes) { return bytes.size() < 24 ? 0 : big_endian_at(bytes, 20); }

Result<ActiveSkin> active_skin(const nlohmann::json& profile, std::string_view texture_host) {
    const nlohmann::json* chosen = nullptr;
    // `contains` has to come before `[]`: on a const json object, reading a missing key that way
    // is undefined.
    if (profile.is_object() && profile.contains("skins") && profile["skins"].is_array()) {
        for (const auto& skin : profile["skins"]) {
            if (skin.is_object() && skin.contains("state") && skin["state"] == "ACTIVE") {
                // Points into `profile`, which outlives its use here.
                chosen = &skin;
                break;
            }
        }
    }
    if (!chosen) return fail(std::string(kNoActiveSkin));
    const auto url = chosen->find("url");
    // If the chosen skin has no address the call fails; later ACTIVE entries are not tried.
    if (url == chosen->end() || !url->is_string()) return fail(std::string(kNoTextureUrl));
    NOLT_TRY(auto hash, texture_hash(url->get<std::string>(), texture_host));
    return ActiveSkin{std::move(hash), variant_is_slim(*chosen)};
}

std::string skin_upload_body(std::string_view boundary, std::string_view png, bool slim) {
    const std::string crlf = "\r\n";
    std::string body;
    // Room for the framing around the PNG; a longer boundary would only cost a reallocation.
    body.reserve(png.size() + 256);
    body += "--" + std::string(boundary) + crlf;
    body += "Content-Disposition: form-data; name=\"variant\"" + crlf + crlf;
    body += std::string(slim ? "slim" : "classic") + crlf;
    body += "--" + std::string(boundary) + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"" + crlf;
    body += "Content-Type: image/png" + crlf + crlf;
    body += png;
    // The line break before the boundary belongs to the delimiter, not to the file, and the two
    // trailing dashes end the whole body.
    body += crlf + "--" + std::string(boundary) + "--" + crlf;
    return body;
}

}  // namespace nolt::account
