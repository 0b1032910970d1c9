/*
 * Downloads the account's active skin and uploads a new one, each as a chain of checks in which
 * the first failure ends the call. Both start from `usable_session` and compare the profile id in
 * the service's answer with the one in that session. Since the held session can change while calls
 * are under way, it is matched again by access token: after the download, and before the upload is
 * sent.
 */
#include "account/skin.hpp"

#include "account/account_state.hpp"
#include "account/renewal.hpp"
#include "account/xbox_login.hpp"
#include "core/base64.hpp"
#include "core/random_token.hpp"
#include "core/settings.hpp"

namespace nolt::account {
namespace {

constexpr std::string_view kFetchLabel = "Skin konta";
constexpr std::string_view kUploadLabel = "Zmiana skina";

constexpr std::string_view kProfileChanged = "Profil konta uległ zmianie.";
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

// Whether the held session is still the one of `access`.
Result<bool> still_held(const std::string& access, bool must_be_current) {
    NOLT_TRY(auto held, account_session().lock(kAccountUnavailable));
    return *held && (*held)->access == access && (!must_be_current || std::chrono::steady_clock::now() < (*held)->expiry);
}

}  // namespace

Result<SkinData> fetch_account_skin() {
    NOLT_TRY(const auto play, usable_session(false));
    NOLT_TRY(const auto client, account_http_client());
    NOLT_TRY(const auto answer, get_with_bearer(client, "/minecraft/profile", play.access, kFetchLabel));
    NOLT_TRY(const auto profile, parse_game_profile(answer));
    if (profile.second != play.uuid) return fail(std::string(kProfileChanged));
    // One copy serves both the check of the profile's address and the download.
    const auto host = settings().texture_host;
    NOLT_TRY(const auto skin, active_skin(answer, host));

    // Always over HTTPS from the configured host, whatever the address said.
    auto response = client.get("https://" + host + std::string(kTexturePath) + skin.hash);
    // No response at all and a response with a failure status get different messages.
    if (!response) return fail(std::string(kTextureNotFetched));
    if (!response->success()) return fail(std::string(kTextureUnavailable));
    // One byte over the largest skin shows an oversized body without reading it whole.
    const std::string too_large(kBadAccountPng);
    auto png = response->read_all(kSkinPngLimit + 1, too_large);
    // The error text is compared with the one handed to `read_all`, which tells an oversized body
    // from a failed read.
    if (!png) return fail(png.error() == too_large ? too_large : std::string(kTextureUnreadable));
    if (!is_skin_png(*png)) return fail(std::string(kBadAccountPng));
    SkinData data{base64_encode(*png), skin.slim};

    // The account may have changed during the download, and then the picture is dropped. Expiry is
    // not asked about, since the skin has already arrived.
    NOLT_TRY(const bool same, still_held(play.access, false));
    if (!same) return fail(std::string(kProfileChanged));
    return data;
}

Result<void> upload_skin(std::string_view png_text, bool slim, bool confirmed) {
    // A bad file never reaches the services.
    if (!confirmed) return fail(std::string(kNotConfirmed));
    // A cheap bound before decoding. The largest allowed PNG, 65,536 bytes, takes 87,384 Base64
    // characters and fits; the exact byte limit is applied by `is_skin_png`.
    if (png_text.size() > kSkinTextLimit) return fail(std::string(kPngTooLarge));
    const auto png = base64_decode_canonical(png_text);
    if (!png) return fail(std::string(kNotBase64));
    // The slim model needs the 64×64 layout, so a 64×32 file passes only with `slim` false. The
    // header check comes first because the height means nothing without it.
    if (!is_skin_png(*png) || (slim && skin_png_height(*png) != 64)) return fail(std::string(kWrongSkinPng));

    NOLT_TRY(const auto play, usable_session(true));
    NOLT_TRY(const auto client, account_http_client());
    auto busy = AccountBusy::take();
    if (!busy) return fail(std::string(kWaitForAccountOperation));
    account_cancel().store(false);
    // The session was fetched before the guard was taken, so it is matched again under the guard,
    // this time with its expiry.
    NOLT_TRY(const bool current, still_held(play.access, true));
    if (!current) return fail(std::string(kSignInAgain));

    // The header and the body must carry the same boundary, and a random one is not expected to
    // occur inside the PNG bytes.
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
    // The upload has already been sent by now; this failure reports the mismatch and undoes
    // nothing.
    if (profile.second != play.uuid) return fail(std::string(kOtherProfile));
    return {};
}

nlohmann::ordered_json skin_data_json(const SkinData& skin) { return {{"png", skin.png}, {"slim", skin.slim}}; }

}  // namespace nolt::account
