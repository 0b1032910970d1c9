/*
 * Checks the skin code from pure helpers up to whole operations: PNG recognition, choosing the
 * active texture from a profile, the multipart upload body, then fetch and upload against a fake
 * world. The SkinTest cases put a session in the shared account state with hold(), let the fake
 * services show or receive a skin, and compare the outcome text with the requests the world
 * recorded. Fetch and upload treat an ageing session differently: a fetch refuses it, an upload
 * renews it first.
 */
#include "account/skin.hpp"

#include "account/signed_in_fixture.hpp"
#include "core/base64.hpp"
#include "fakeworld/skin_world.hpp"
#include "support/test_png.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

namespace nolt::account {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nolt::testing::make_png;
using nolt::testing::make_skin_png;

constexpr const char* kHost = "textures.minecraft.net";
constexpr std::string_view kWrongSkin = "Wymagany skin PNG 64×64 lub 64×32.";

TEST(SkinPng, OnlyTheSignatureAHeaderOf64Wide64Or32HighAndTheSizeCount) {
    const auto skin = make_skin_png(64);
    // Zero bytes after the image change the size and nothing else. The subtraction is unsigned, so
    // the size asked for must not be below that of the skin itself.
    const auto padded = [&](std::size_t size) { return skin + std::string(size - skin.size(), '\0'); };
    std::string bad_signature = skin;
    // Byte 1 is the letter P of the PNG signature.
    bad_signature[1] = 'Q';
    std::string other_first_chunk = skin;
    // Eight signature bytes and a four-byte chunk length come first, so the type of the first
    // chunk, normally IHDR, sits at offset 12.
    other_first_chunk.replace(12, 4, "IDAT");
    // The smallest accepted input is 33 bytes: 8 of signature, 4 of length, 4 of type, 13 of
    // header data and 4 of checksum. Image data and its validity are not looked at, which is why
    // the bare header passes and why trailing zeros pass up to 65,536 bytes.
    const std::pair<const char*, std::pair<std::string, bool>> cases[] = {
        {"64 × 64", {skin, true}},
        {"64 × 32", {make_skin_png(32), true}},
        {"64 × 48", {make_png(64, 48, [](auto, auto) { return nolt::testing::Rgba{}; }), false}},
        {"32 × 64", {make_png(32, 64, [](auto, auto) { return nolt::testing::Rgba{}; }), false}},
        {"the largest", {padded(65536), true}},
        {"one byte more", {padded(65537), false}},
        {"the header alone", {skin.substr(0, 33), true}},
        {"one byte short of it", {skin.substr(0, 32), false}},
        {"another signature", {bad_signature, false}},
        {"another first chunk", {other_first_chunk, false}},
        {"empty", {"", false}},
    };
    for (const auto& [name, c] : cases) EXPECT_EQ(is_skin_png(c.first), c.second) << name;
    EXPECT_EQ(skin_png_height(make_skin_png(32)), 32u);
}

TEST(SkinAddress, TheActiveSkinMustLieOnTheTextureHost) {
    const std::string hash(64, 'a');
    const auto profile_with = [](json skins) { return json{{"id", "x"}, {"name", "y"}, {"skins", std::move(skins)}}; };
    // A null variant leaves the member out altogether, so the json() entry further down tests a
    // profile without a variant, not one with a null in it.
    const auto active = [](json url, json variant = "CLASSIC") {
        json skin = {{"state", "ACTIVE"}, {"url", std::move(url)}};
        if (!variant.is_null()) skin["variant"] = std::move(variant);
        return skin;
    };
    struct Case {
        const char* name;
        json profile;
        std::string outcome;  // the hash, or the refusal
    };
    const std::string base = std::string("http://") + kHost + "/texture/";
    const std::string refused = "Odrzucono adres skina.";
    // Three kinds of failure keep separate texts: no ACTIVE skin to use, a url that is missing as
    // text or does not parse, and a url that parses but is not exactly scheme, host, /texture/ and
    // hash. The accepted hashes have 32 and 64 digits, while 31 and 65 are refused. The state is
    // compared with its case, unlike the variant below.
    const Case cases[] = {
        {"http on the host", profile_with({active(base + hash)}), hash},
        {"https, 32 digits of either case", profile_with({active(std::string("https://") + kHost + "/texture/" + "ABCdef0123456789abcdef0123456789")}),
         "ABCdef0123456789abcdef0123456789"},
        {"the first ACTIVE after another state", profile_with({{{"state", "INACTIVE"}, {"url", "bad"}}, active(base + hash)}), hash},
        {"state in lower case", profile_with({{{"state", "active"}, {"url", base + hash}}}), "Konto nie ma własnej aktywnej tekstury."},
        {"no skins", json{{"id", "x"}}, "Konto nie ma własnej aktywnej tekstury."},
        {"empty skins", profile_with(json::array()), "Konto nie ma własnej aktywnej tekstury."},
        {"skins not an array", profile_with(json::object()), "Konto nie ma własnej aktywnej tekstury."},
        {"url not text", profile_with({active(12)}), "Brak tekstury konta."},
        {"url does not parse", profile_with({active("http://")}), "Nieprawidłowy adres tekstury."},
        {"a port", profile_with({active(std::string("http://") + kHost + ":8080/texture/" + hash)}), refused},
        {"a query", profile_with({active(base + hash + "?a=1")}), refused},
        {"an empty query", profile_with({active(base + hash + "?")}), refused},
        {"a fragment", profile_with({active(base + hash + "#f")}), refused},
        {"user information", profile_with({active(std::string("http://u:p@") + kHost + "/texture/" + hash)}), refused},
        {"another host", profile_with({active("http://textures.example.test/texture/" + hash)}), refused},
        {"another scheme", profile_with({active(std::string("ftp://") + kHost + "/texture/" + hash)}), refused},
        {"another path", profile_with({active(std::string("http://") + kHost + "/skins/" + hash)}), refused},
        {"31 digits", profile_with({active(base + std::string(31, 'a'))}), refused},
        {"65 digits", profile_with({active(base + std::string(65, 'a'))}), refused},
        {"not hexadecimal", profile_with({active(base + std::string(63, 'a') + "g")}), refused},
        {"a deeper path", profile_with({active(base + hash + "/x")}), refused},
    };
    for (const auto& c : cases) {
        // The allowed host is an argument, so the check follows the caller's setting and not a
        // name fixed in the function.
        const auto skin = active_skin(c.profile, kHost);
        // Success and refusal are folded into one string, so a case that wrongly succeeds shows
        // its hash in the failure output.
        EXPECT_EQ(skin ? skin->hash : skin.error(), c.outcome) << c.name;
    }
    // Case is ignored but spaces are not trimmed, and a number or an absent variant falls back to
    // the classic model without an error.
    const std::pair<json, bool> variants[] = {{"SLIM", true}, {"slim", true}, {"sLiM", true}, {"classic", false}, {"slim ", false}, {7, false}, {json(), false}};
    for (const auto& [variant, slim] : variants) {
        EXPECT_EQ(active_skin(profile_with({active(base + hash, variant)}), kHost)->slim, slim) << variant.dump();
    }
}

TEST(SkinUpload, TheBodyIsTheVariantPartThenTheFilePart) {
    const std::string boundary(43, 'B');
    // The length 9 is given because the sample holds a NUL after PNG; built from the bare literal,
    // the string would end after three bytes. The body must carry binary data unchanged, with CRLF
    // line ends and the closing boundary marked by two extra dashes.
    EXPECT_EQ(skin_upload_body(boundary, std::string("PNG\0bytes", 9), true),
              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\nslim\r\n--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\nContent-Type: image/png\r\n\r\n" +
                  std::string("PNG\0bytes", 9) + "\r\n--" + boundary + "--\r\n");
    EXPECT_NE(skin_upload_body(boundary, "x", false).find("\r\n\r\nclassic\r\n"), std::string::npos);
}

class SkinTest : public testing::SignedInTest {
protected:
    // The base class members are built first, so the world and the accounts this refers to already
    // exist.
    fakeworld::SkinWorld skins{world, accounts};
    std::size_t texture_requests(const std::string& hash) const { return world.count_requests(kHost, "/texture/" + hash); }
};

TEST_F(SkinTest, TheActiveSkinIsFetchedOverHttpsFromTheConfiguredHost) {
    hold(world_session());
    const auto png = make_skin_png(64);
    // The profile shows an http address here, yet the request must go out over HTTPS to be
    // answered.
    const auto hash = skins.show_skin(png, true, "http");
    const auto skin = fetch_account_skin();
    ASSERT_TRUE(skin) << skin.error();
    EXPECT_EQ(skin->png, base64_encode(png));
    EXPECT_TRUE(skin->slim);
    // This JSON carries the PNG as the Base64 text already held in the skin, so it is not encoded
    // a second time.
    EXPECT_EQ(skin_data_json(*skin).dump(), R"({"png":")" + base64_encode(png) + R"(","slim":true})");
    EXPECT_EQ(texture_requests(hash), 1u) << "the fake world answers HTTPS only";
    for (const auto& request : world.requests()) {
        if (request.host == kHost) {
            EXPECT_EQ(request.headers.count("authorization"), 0u) << "no token goes to the texture host";
        }
    }
    // A finished fetch has to give back the busy flag, or the next account operation would be
    // refused.
    EXPECT_FALSE(account_busy().load());
}

TEST_F(SkinTest, ATextureIsJudgedByItsStatusItsSizeAndItsBytes) {
    hold(world_session());
    const auto png = make_skin_png(32);
    const auto hash = skins.show_skin(png, false);
    struct Case {
        const char* name;
        // Stored as a function so that the change is made inside the loop, after the reset, and
        // not while the table is being built.
        std::function<void()> arrange;
        std::string outcome;  // empty: fetched
    };
    // The size limit is inclusive and holds whether or not the length is announced: the chunked
    // answer has no length to check beforehand, so the bytes must be counted as they arrive. A bad
    // status, a broken transfer and unusable bytes each have their own text.
    const Case cases[] = {
        {"65,536 bytes", [&] { skins.serve_texture(hash, png + std::string(65536 - png.size(), '\0')); }, ""},
        {"65,537 bytes", [&] { skins.serve_texture(hash, png + std::string(65537 - png.size(), '\0')); }, "Nieprawidłowy PNG konta."},
        {"65,537 bytes, unannounced", [&] { world.set_fault(kHost, "/texture/" + hash, fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_chunked, 65537)); },
         "Nieprawidłowy PNG konta."},
        {"not a PNG", [&] { skins.serve_texture(hash, std::string(100, 'x')); }, "Nieprawidłowy PNG konta."},
        {"404", [&] { world.set_fault(kHost, "/texture/" + hash, fakeworld::Fault::answer_status(404)); }, "Tekstura konta niedostępna."},
        {"dropped", [&] { world.set_fault(kHost, "/texture/" + hash, fakeworld::Fault::of(fakeworld::Fault::Kind::drop)); }, "Odczyt skina nie powiódł się."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a fault or another texture on the same path, so both are
        // put back before this case makes its change.
        world.clear_faults();
        skins.serve_texture(hash, png);
        c.arrange();
        const auto skin = fetch_account_skin();
        EXPECT_EQ(skin ? std::string() : skin.error(), c.outcome);
    }
}

TEST_F(SkinTest, AFetchNeedsACurrentSessionOfTheSamePlayer) {
    skins.show_skin(make_skin_png(64), false);
    // Nothing is held yet, so this asks for a new sign-in, while the next session exists but is
    // too close to its end.
    EXPECT_EQ(fetch_account_skin().error(), "Zaloguj się ponownie na konto Microsoft.");
    // Some time passes between building the session and checking it, so slightly less than 60
    // seconds are left when the fetch looks.
    hold(world_session(60s));
    EXPECT_EQ(fetch_account_skin().error(), "Sesja wymaga odnowienia przy uruchomieniu gry.");
    EXPECT_EQ(token_requests(), 0u) << "a fetch never renews";

    hold(world_session());
    // The profile request of the fetch itself names another player.
    int served = 0;
    // The fetch asks for the profile more than once. The first answer matches the held session and
    // later ones do not, so the mismatch comes up in the middle of the operation and must still
    // stop it.
    world.route(settings().minecraft_services_host, "GET", "/minecraft/profile", [&](const httplib::Request&, httplib::Response& res) {
        const char* id = served++ == 0 ? World::kProfileId : "0123456789abcdef0123456789abcdef";
        res.set_content(json{{"id", id}, {"name", World::kProfileName}}.dump(), "application/json");
    });
    EXPECT_EQ(fetch_account_skin().error(), "Profil konta uległ zmianie.");
}

TEST_F(SkinTest, AnUploadIsCheckedBeforeItLeaves) {
    hold(world_session());
    const auto encoded = [](const std::string& bytes) { return base64_encode(bytes); };
    const auto skin64 = encoded(make_skin_png(64));
    const auto skin32 = encoded(make_skin_png(32));
    struct Case {
        const char* name;
        std::string png;
        bool slim;
        bool confirmed;
        std::string_view message;
    };
    // Base64 ends in = just when the byte count is not a multiple of 3. The added byte gives this
    // input such a length; without padding to strip, the case would send a valid text.
    std::string unpadded = encoded(make_skin_png(64) + "x");
    while (unpadded.ends_with('=')) unpadded.pop_back();
    // The order of the checks shows in the inputs. The unconfirmed text is also too long and not
    // Base64, yet the missing confirmation is reported. The 90,004 letters are a multiple of 4 and
    // valid Base64, so just the length can refuse them. The plain text is 53 bytes, above the 33 a
    // header needs, so it fails on its content. A 32-high skin is fine in itself but not together
    // with slim.
    const Case cases[] = {
        {"not confirmed, whatever it holds", std::string(100000, '!'), false, false, "Wymagane potwierdzenie zmiany skina."},
        {"over 90,000 characters", std::string(90004, 'A'), false, true, "PNG jest za duży."},
        {"not Base64", "!!!!", false, true, "Nieprawidłowy PNG."},
        {"without its padding", unpadded, false, true, "Nieprawidłowy PNG."},
        {"slim and 32 high", skin32, true, true, kWrongSkin},
        {"64 × 48", encoded(make_png(64, 48, [](auto, auto) { return nolt::testing::Rgba{}; })), false, true, kWrongSkin},
        {"no PNG", encoded("plain text that is long enough to pass the size check"), false, true, kWrongSkin},
    };
    for (const auto& c : cases) EXPECT_EQ(upload_skin(c.png, c.slim, c.confirmed).error(), c.message) << c.name;
    // The refusals must cost no network traffic, not even the profile lookup.
    EXPECT_EQ(profile_requests(), 0u);
    EXPECT_TRUE(skins.uploads().empty());
    // The same session then uploads a good skin, so the refusals above came from the input and not
    // from the account.
    EXPECT_TRUE(upload_skin(skin64, false, true));
}

TEST_F(SkinTest, AnUploadBecomesTheActiveSkinAndAFetchReadsItBack) {
    hold(world_session());
    // Both heights are covered, with slim paired with 64 because a slim skin of height 32 is
    // refused.
    for (const auto& [height, slim] : std::vector<std::pair<std::uint32_t, bool>>{{64, true}, {32, false}}) {
        SCOPED_TRACE(height);
        const auto png = make_skin_png(height);
        const auto outcome = upload_skin(base64_encode(png), slim, true);
        // The world's own list of refusals is printed too, since it tells which part of the
        // request it did not accept.
        ASSERT_TRUE(outcome) << outcome.error() << " " << json(skins.refusals()).dump();
        const auto upload = skins.uploads().back();
        EXPECT_EQ(upload.variant, slim ? "slim" : "classic");
        EXPECT_EQ(upload.png, png);
        // This goes through the profile and the texture host again, so it proves that the upload
        // changed what the account shows.
        const auto fetched = fetch_account_skin();
        ASSERT_TRUE(fetched) << fetched.error();
        EXPECT_EQ(fetched->png, base64_encode(png));
        EXPECT_EQ(fetched->slim, slim);
    }
    const auto uploads = skins.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(uploads[0].boundary, uploads[1].boundary) << "a new boundary for each upload";
    EXPECT_FALSE(account_busy().load());
}

TEST_F(SkinTest, AnUploadRenewsASessionNearItsEndAndRefusesWhileAnotherOperationRuns) {
    // Thirty seconds are too few to use the token but the session has a refresh token, so the
    // upload renews it where a fetch would stop.
    const auto near_end = world_session(30s);
    hold(near_end);
    ASSERT_TRUE(upload_skin(base64_encode(make_skin_png(64)), false, true));
    EXPECT_EQ(token_requests(), 1u);
    // The renewed session must replace the held one; otherwise the next operation would start from
    // the old token again.
    EXPECT_NE(held()->access, near_end.access);
    {
        // The guard lives to the end of this block, and the uploads after it get past the busy
        // check because it is gone by then.
        auto busy = AccountBusy::take();
        EXPECT_EQ(upload_skin(base64_encode(make_skin_png(64)), false, true).error(), kWaitForSignIn);
    }
    // The services answer for another player.
    world.route(settings().minecraft_services_host, "POST", "/minecraft/profile/skins", [](const httplib::Request&, httplib::Response& res) {
        // The status is a success, so the refusal has to come from comparing the returned id with
        // the player of the session.
        res.set_content(json{{"id", "0123456789abcdef0123456789abcdef"}, {"name", "Someone_Else"}}.dump(), "application/json");
    });
    EXPECT_EQ(upload_skin(base64_encode(make_skin_png(64)), false, true).error(), "Usługa zwróciła inny profil.");
    // The fault wins over the route set above, which is still in place, so the status is reported
    // and not the foreign profile.
    world.set_fault(settings().minecraft_services_host, "/minecraft/profile/skins", fakeworld::Fault::answer_status(400));
    EXPECT_EQ(upload_skin(base64_encode(make_skin_png(64)), false, true).error(),
              "Zmiana skina: HTTP 400. Sprawdź konto, wymagane zgody i konfigurację AppID.");
}

}  // namespace
}  // namespace nolt::account
