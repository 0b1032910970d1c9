#include "account/skin.hpp"

#include "account/account_state.hpp"
#include "account/renewal.hpp"
#include "account/xbox_login.hpp"
#include "core/base64.hpp"
#include "core/random_token.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/url.hpp"

#include <algorithm>

namespace nolt::account {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFetchLabel = "Skin konta";
constexpr std::string_view kUploadLabel = "Zmiana skina";
constexpr std::string_view kTexturePath = "/texture/";
// The PNG signature, then the first chunk: 13 bytes of IHDR.
constexpr std::string_view kPngStart = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR"sv;
constexpr std::size_t kShortestSkinPng = 33;

constexpr std::string_view kProfileChanged = "Profil konta uległ zmianie.";
constexpr std::string_view kNoActiveSkin = "Konto nie ma własnej aktywnej tekstury.";
constexpr std::string_view kNoTextureUrl = "Brak tekstury konta.";
constexpr std::string_view kBadTextureUrl = "Nieprawidłowy adres tekstury.";
constexpr std::string_view kTextureUrlRefused = "Odrzucono adres skina.";
constexpr std::string_view kTextureNotFetched = "Nie udało się pobrać skina.";
constexpr std::string_view kTextureUnavailable = "Tekstura konta niedostępna.";
constexpr std::string_view kTextureUnreadable = "Odczyt skina nie powiódł się.";
constexpr std::string_view kBadAccountPng = "Nieprawidłowy PNG konta.";
constexpr std::string_view kNotConfirmed = "Wymagane potwierdzenie zmiany skina.";
constexpr std::string_view kPngTooLarge = "PNG jest za duży.";
constexpr std::string_view kNotBase64 = "Nieprawidłowy PNG.";
constexpr std::string_view kWrongSkinPng = "Wymagany skin PNG 64×64 lub 64×32.";
constexpr std::string_view kUploadNotSent = "Zmiana skina nie powiodła się.";
constexpr std::string_view kOtherProfile = "Usługa zwróciła inny profil.";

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
    const bool plain = (url->scheme == "http" || url->scheme == "https") && url->host && *url->host == texture_host && !url->port &&
                       url->username.empty() && url->password.empty() && !url->query && !url->fragment;
    const auto path = url->pathname();
    if (!plain || !path.starts_with(kTexturePath)) return fail(std::string(kTextureUrlRefused));
    auto hash = path.substr(kTexturePath.size());
    if (hash.size() < 32 || hash.size() > 64 || !std::all_of(hash.begin(), hash.end(), is_hex_digit)) return fail(std::string(kTextureUrlRefused));
    return hash;
}

bool variant_is_slim(const nlohmann::json& skin) {
    const auto found = skin.find("variant");
    if (found == skin.end() || !found->is_string()) return false;
    const auto& text = found->get_ref<const std::string&>();
    return text.size() == 4 && ascii_lower(text) == "slim";
}

// Whether the held session is still the one of `access`.
Result<bool> still_held(const std::string& access, bool must_be_current) {
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    return *held && (*held)->access == access && (!must_be_current || std::chrono::steady_clock::now() < (*held)->expiry);
}

}  // namespace

bool is_skin_png(std::string_view bytes) {
    if (bytes.size() < kShortestSkinPng || bytes.size() > kSkinPngLimit || !bytes.starts_with(kPngStart)) return false;
    const auto height = skin_png_height(bytes);
    return big_endian_at(bytes, 16) == 64 && (height == 64 || height == 32);
}

std::uint32_t skin_png_height(std::string_view bytes) { return bytes.size() < 24 ? 0 : big_endian_at(bytes, 20); }

Result<ActiveSkin> active_skin(const nlohmann::json& profile, std::string_view texture_host) {
    const nlohmann::json* chosen = nullptr;
    if (profile.is_object() && profile.contains("skins") && profile["skins"].is_array()) {
        for (const auto& skin : profile["skins"]) {
            if (skin.is_object() && skin.contains("state") && skin["state"] == "ACTIVE") {
                chosen = &skin;
                break;
            }
        }
    }
    if (!chosen) return fail(std::string(kNoActiveSkin));
    const auto url = chosen->find("url");
    if (url == chosen->end() || !url->is_string()) return fail(std::string(kNoTextureUrl));
    NOLT_TRY(auto hash, texture_hash(url->get<std::string>(), texture_host));
    return ActiveSkin{std::move(hash), variant_is_slim(*chosen)};
}

std::string skin_upload_body(std::string_view boundary, std::string_view png, bool slim) {
    const std::string crlf = "\r\n";
    std::string body;
    body.reserve(png.size() + 256);
    body += "--" + std::string(boundary) + crlf;
    body += "Content-Disposition: form-data; name=\"variant\"" + crlf + crlf;
    body += std::string(slim ? "slim" : "classic") + crlf;
    body += "--" + std::string(boundary) + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"" + crlf;
    body += "Content-Type: image/png" + crlf + crlf;
    body += png;
    body += crlf + "--" + std::string(boundary) + "--" + crlf;
    return body;
}

Result<SkinData> fetch_account_skin() {
    NOLT_TRY(const auto play, usable_session(false));
    NOLT_TRY(const auto client, account_http_client());
    NOLT_TRY(const auto answer, get_with_bearer(client, "/minecraft/profile", play.access, kFetchLabel));
    NOLT_TRY(const auto profile, parse_game_profile(answer));
    if (profile.second != play.uuid) return fail(std::string(kProfileChanged));
    const auto host = settings().texture_host;
    NOLT_TRY(const auto skin, active_skin(answer, host));

    // Always over HTTPS from the configured host, whatever the address said.
    auto response = client.get("https://" + host + std::string(kTexturePath) + skin.hash);
    if (!response) return fail(std::string(kTextureNotFetched));
    if (!response->success()) return fail(std::string(kTextureUnavailable));
    // One byte over the largest skin shows an oversized body without reading it whole.
    const std::string too_large(kBadAccountPng);
    auto png = response->read_all(kSkinPngLimit + 1, too_large);
    if (!png) return fail(png.error() == too_large ? too_large : std::string(kTextureUnreadable));
    if (!is_skin_png(*png)) return fail(std::string(kBadAccountPng));
    SkinData data{base64_encode(*png), skin.slim};

    NOLT_TRY(const bool same, still_held(play.access, false));
    if (!same) return fail(std::string(kProfileChanged));
    return data;
}

Result<void> upload_skin(std::string_view png_text, bool slim, bool confirmed) {
    // A bad file never reaches the services.
    if (!confirmed) return fail(std::string(kNotConfirmed));
    if (png_text.size() > kSkinTextLimit) return fail(std::string(kPngTooLarge));
    const auto png = base64_decode_canonical(png_text);
    if (!png) return fail(std::string(kNotBase64));
    if (!is_skin_png(*png) || (slim && skin_png_height(*png) != 64)) return fail(std::string(kWrongSkinPng));

    NOLT_TRY(const auto play, usable_session(true));
    NOLT_TRY(const auto client, account_http_client());
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kWaitForAccountOperation));
    account_cancel().store(false);
    NOLT_TRY(const bool current, still_held(play.access, true));
    if (!current) return fail(std::string(kSignInAgain));

    const auto boundary = random_token_b64();
    http::Request request;
    request.method = "POST";
    request.url = game_services_url("/minecraft/profile/skins");
    request.headers = {{"Authorization", "Bearer " + play.access},
                       {"Content-Type", "multipart/form-data; boundary=" + boundary},
                       {"Accept", "application/json"}};
    request.body = skin_upload_body(boundary, *png, slim);
    auto response = client.send(std::move(request));
    if (!response) return fail(std::string(kUploadNotSent));
    NOLT_TRY(const auto answer, read_service_response(*response, kUploadLabel));
    NOLT_TRY(const auto profile, parse_game_profile(answer));
    if (profile.second != play.uuid) return fail(std::string(kOtherProfile));
    return {};
}

nlohmann::ordered_json skin_data_json(const SkinData& skin) { return {{"png", skin.png}, {"slim", skin.slim}}; }

}  // namespace nolt::account
