/*
 * Checks how a signed release description is written, read, validated and verified, without any
 * network. Most tests start from one valid manifest, change a single thing and expect a specific
 * message. The signature covers the canonical text written from the parsed fields, not the bytes
 * of the file, so layout may vary while values may not. Time and current version are passed in as
 * arguments, which lets the tests hit exact limits and pin the order of the checks.
 */
#include "release_update/envelope.hpp"

#include "core/base64.hpp"
#include "core/digest.hpp"
#include "core/ed25519.hpp"
#include "release_update/messages.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <openssl/rand.h>

namespace nolt::release_update {
namespace {

Ed25519KeyPair fresh_pair() {
    std::string seed(32, '\0');
    // EXPECT is used because a fatal ASSERT needs a function returning void, and this one returns
    // the pair.
    EXPECT_EQ(RAND_bytes(reinterpret_cast<unsigned char*>(seed.data()), 32), 1);
    return *ed25519_key_pair(seed);
}

// A valid installer manifest that lasts 600 seconds by default. Its size of 20 is the length of
// "synthetic test bytes", the text its digest is taken from.
Manifest installer(std::uint64_t published = 100'000, std::uint64_t expires = 100'600) {
    // The values are matched to the fields by position, so their order must follow the declaration
    // of Manifest.
    return {3, "NOLT Client", "closed-beta", "windows-x64-nsis-installer", "1.0.1", published, expires, 20,
            sha256_hex("synthetic test bytes")};
}

// A release signed with a key pair of its own. Signing happens once, in the constructor, so a test
// that changes the manifest afterwards keeps the old signature, which is how the forged cases are
// made.
struct Signed {
    Ed25519KeyPair pair = fresh_pair();
    Envelope envelope;

    explicit Signed(Manifest m = installer()) {
        envelope.manifest = std::move(m);
        // Signs the canonical text that verification rebuilds from the fields.
        envelope.signature = base64_encode(*ed25519_sign(pair, write_manifest_json(envelope.manifest)));
    }
    // By default the clock stands at the publishing time and the running version is one step
    // older, so an untouched object verifies as a newer release.
    Result<bool> verify(std::uint64_t now = 100'000, std::string_view current = "1.0.0") const {
        return verify_release(envelope, pair.public_key, current, now);
    }
};

std::string error_of(const auto& result) { return result ? std::string("(success)") : result.error(); }

TEST(ReleaseEnvelope, CanonicalBytesAreCompactInTheFixedKeyOrder) {
    // The signature depends on these exact bytes: a different key order or an added space would
    // invalidate releases already signed.
    EXPECT_EQ(write_manifest_json(installer()),
              R"({"format":3,"product":"NOLT Client","channel":"closed-beta","target":"windows-x64-nsis-installer",)"
              R"("version":"1.0.1","publishedAt":100000,"expiresAt":100600,"bytes":20,"sha256":")" +
                  sha256_hex("synthetic test bytes") + R"("})");
}

TEST(ReleaseEnvelope, ReadsAnyKeyOrderAndWhiteSpaceToTheSameSignedBytes) {
    const Signed s;
    const Manifest& m = s.envelope.manifest;
    // The same fields in reverse order with mixed line ends and tabs. Nothing is signed anew; the
    // signature made over the canonical text has to fit after parsing.
    const std::string shuffled = " {\r\n \"signature\" : \"" + s.envelope.signature + "\",\n\t\"manifest\": {\"sha256\": \"" +
                                 m.sha256 + "\", \"bytes\": 20, \"expiresAt\": 100600, \"publishedAt\": 100000, "
                                 "\"version\": \"1.0.1\", \"target\": \"windows-x64-nsis-installer\", \"channel\": "
                                 "\"closed-beta\", \"product\": \"NOLT Client\", \"format\": 3}} \n";
    const auto read = decode_release_envelope(shuffled);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(write_manifest_json(read->manifest), write_manifest_json(m));
    EXPECT_EQ(read->signature, s.envelope.signature);
    EXPECT_EQ(verify_release(*read, s.pair.public_key, "1.0.0", 100'000), true);
    // Writing gives the compact form again, whatever layout was read.
    EXPECT_EQ(write_release_envelope(*read), "{\"manifest\":" + write_manifest_json(m) + ",\"signature\":\"" +
                                                 s.envelope.signature + "\"}");
    const auto again = decode_release_envelope(*write_release_envelope(*read));
    ASSERT_TRUE(again);
    EXPECT_EQ(write_manifest_json(again->manifest), write_manifest_json(m));
}

TEST(ReleaseEnvelope, RefusesFilesThatAreNotExactlyAnEnvelope) {
    const std::string m = write_manifest_json(installer());
    // Decoding checks the shape of the file and not the signature, so a short dummy text is
    // enough.
    const std::string sig = "\"signature\":\"AAAA\"";
    auto with_manifest = [&](const std::string& manifest) { return "{\"manifest\":" + manifest + "," + sig + "}"; };
    // The first argument must occur in the manifest text, otherwise replace throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string out = m;
        out.replace(out.find(from), from.size(), to);
        return with_manifest(out);
    };
    // The unchanged text has to pass first; only then do the refusals below say something about
    // the change made.
    ASSERT_TRUE(decode_release_envelope(with_manifest(m)));
    // The numbers are chosen to expose lenient parsing. 20.0 and 2e1 both equal 20 but are not
    // written as plain integers. 18446744073709551616 is 2 to the power of 64, one more than 64
    // bits can hold, and 259 cut to eight bits would be 3, a valid format.
    const std::pair<const char*, std::string> cases[] = {
        {"text after the value", with_manifest(m) + "x"},
        {"a second value", with_manifest(m) + " {}"},
        {"extra envelope key", "{\"manifest\":" + m + "," + sig + ",\"note\":1}"},
        {"duplicate envelope key", "{\"manifest\":" + m + "," + sig + "," + sig + "}"},
        {"missing signature", "{\"manifest\":" + m + "}"},
        {"extra manifest key", replace("\"format\":3", "\"format\":3,\"notes\":\"x\"")},
        {"duplicate manifest key", replace("\"format\":3", "\"format\":3,\"format\":3")},
        {"missing manifest key", replace(",\"bytes\":20", "")},
        {"fraction", replace("\"bytes\":20", "\"bytes\":20.0")},
        {"exponent", replace("\"bytes\":20", "\"bytes\":2e1")},
        {"negative", replace("\"publishedAt\":100000", "\"publishedAt\":-100000")},
        {"over 64 bits", replace("\"bytes\":20", "\"bytes\":18446744073709551616")},
        {"format over 255", replace("\"format\":3", "\"format\":259")},
        {"number as text", replace("\"bytes\":20", "\"bytes\":\"20\"")},
        {"text as number", replace("\"version\":\"1.0.1\"", "\"version\":101")},
        {"null", replace("\"version\":\"1.0.1\"", "\"version\":null")},
        {"manifest as array", "{\"manifest\":[]," + sig + "}"},
        {"signature as number", "{\"manifest\":" + m + ",\"signature\":5}"},
        {"not an object", "[]"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) EXPECT_FALSE(decode_release_envelope(text)) << what;
}

TEST(ReleaseEnvelope, ManifestRules) {
    using Change = std::function<void(Manifest&)>;
    // An empty message marks a manifest that must pass. The limits come in pairs: 268,435,456
    // bytes (256 MiB) is allowed and one more is not; a lifetime of 2,592,000 seconds (30 days) is
    // allowed and one second more is not. Format, channel and target must agree, so changing the
    // format or the target alone fails while changing all three together passes.
    const std::pair<Change, std::string_view> cases[] = {
        {[](Manifest&) {}, ""},
        {[](Manifest& m) { m.target = "windows-x64-source-zip"; }, kBadManifest},
        {[](Manifest& m) { m.format = 2; }, kBadManifest},
        {[](Manifest& m) { m.format = 2, m.channel = "development", m.target = "windows-x64-source-zip"; }, ""},
        {[](Manifest& m) { m.product = "NOLT client"; }, kBadManifest},
        {[](Manifest& m) { m.bytes = 0; }, kBadManifest},
        {[](Manifest& m) { m.bytes = 268'435'456; }, ""},
        {[](Manifest& m) { m.bytes = 268'435'457; }, kBadManifest},
        {[](Manifest& m) { m.sha256[0] = 'A'; }, kBadManifest},
        {[](Manifest& m) { for (char& c : m.sha256) c = static_cast<char>(std::toupper(c)); }, kBadManifest},
        {[](Manifest& m) { m.sha256.pop_back(); }, kBadManifest},
        {[](Manifest& m) { m.published_at = 0, m.expires_at = 10; }, kBadManifest},
        {[](Manifest& m) { m.expires_at = m.published_at; }, kBadManifest},
        {[](Manifest& m) { m.expires_at = m.published_at + 2'592'000; }, ""},
        {[](Manifest& m) { m.expires_at = m.published_at + 2'592'001; }, kBadManifest},
        {[](Manifest& m) { m.version = "1.0"; }, kBadVersion},
        {[](Manifest& m) { m.version = "1.0.1\""; }, kBadVersion},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Manifest m = installer();
        cases[i].first(m);
        const auto result = check_release_manifest(m);
        if (cases[i].second.empty()) {
            // On success the check returns the canonical text, the same bytes that get signed.
            EXPECT_EQ(result, write_manifest_json(m)) << "case " << i;
        } else {
            EXPECT_EQ(error_of(result), cases[i].second) << "case " << i;
        }
    }
}

TEST(ReleaseEnvelope, VerifiesTheSignatureOverTheCanonicalBytes) {
    Signed s;
    EXPECT_EQ(s.verify(), true);

    // The copy takes the signature along, so it still belongs to a manifest of 20 bytes.
    Signed changed = s;
    changed.envelope.manifest.bytes = 21;
    EXPECT_EQ(error_of(changed.verify()), kBadSignature);

    Signed other_key = s;
    // Replaces just the key used to verify; the envelope keeps the signature of the first pair.
    other_key.pair = fresh_pair();
    EXPECT_EQ(error_of(other_key.verify()), kBadSignature);
}

TEST(ReleaseEnvelope, SignatureTextMustBeCanonicalBase64OfSixtyFourBytes) {
    const Signed s;
    const std::string good = s.envelope.signature;
    // 64 bytes are 21 groups of three and one byte over, which makes 22 groups of four characters,
    // or 88, ending in two padding signs.
    ASSERT_EQ(good.size(), 88u);
    ASSERT_EQ(good.substr(86), "==");
    // In the stray bits case, the character at index 85 carries two useful bits and four that must
    // be zero, so a canonical text has A, Q, g or w there. B sets one of the unused bits, which a
    // lenient decoder would ignore.
    const std::pair<const char*, std::string> cases[] = {
        {"trailing line break", good + "\n"},
        {"padding removed", good.substr(0, 86)},
        {"stray bits", good.substr(0, 85) + (good[85] == 'B' ? "C" : "B") + "=="},
        {"63 bytes", base64_encode(std::string(63, 'x'))},
        {"65 bytes", base64_encode(std::string(65, 'x'))},
        {"over 1024 characters", std::string(1028, 'A')},
        {"URL-safe alphabet", base64_encode(std::string(64, '\xfb'))},
    };
    for (auto [what, text] : cases) {
        // The byte 0xfb repeated encodes as "+/v7" over and over, so swapping the two special
        // characters really changes the text. The comparison relies on the label in the table
        // above.
        if (std::string_view(what) == "URL-safe alphabet") {
            for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
        }
        Signed t = s;
        t.envelope.signature = text;
        EXPECT_EQ(error_of(t.verify()), kBadEncoding) << what;
    }
}

TEST(ReleaseEnvelope, ClockWindowRunsFromFiveMinutesBeforePublishingToExpiry) {
    const Signed s;
    // With publishing at 100,000 the window opens 300 seconds earlier, so 99,700 passes and 99,699
    // does not. The expiry itself is outside: 100,599 passes and 100,600 does not.
    const std::pair<std::uint64_t, bool> cases[] = {
        {99'700, true}, {99'699, false}, {100'599, true}, {100'600, false}, {0, false},
        {std::numeric_limits<std::uint64_t>::max(), false},
    };
    for (const auto& [now, valid] : cases) {
        const auto result = s.verify(now);
        if (valid) {
            EXPECT_TRUE(result) << now << ": " << error_of(result);
        } else {
            EXPECT_EQ(error_of(result), kClockWindow) << now;
        }
    }
    // Saturating: a publishing time at the very end of the range is still reachable.
    const Signed late(installer(std::numeric_limits<std::uint64_t>::max() - 10, std::numeric_limits<std::uint64_t>::max()));
    // The clock is 10 seconds before publishing and so within the tolerance. Adding 300 to it
    // without saturating would wrap round to 279 and refuse the release.
    EXPECT_EQ(late.verify(std::numeric_limits<std::uint64_t>::max() - 20), true);
}

TEST(ReleaseEnvelope, VersionOrderAgainstTheCurrentRelease) {
    const Signed s;
    // Three outcomes: true for a newer release, false for the same version, and an error for an
    // older one.
    EXPECT_EQ(s.verify(100'000, "1.0.0"), true);
    EXPECT_EQ(s.verify(100'000, "1.0.1"), false);
    EXPECT_EQ(error_of(s.verify(100'000, "1.0.2")), kOlderRelease);
    EXPECT_EQ(error_of(s.verify(100'000, "1.1.0")), kOlderRelease);
    EXPECT_EQ(error_of(s.verify(100'000, "1.0")), kBadVersion);

    Manifest tenth = installer();
    // Compared as text, "1.0.10" would sort before "1.0.9"; the parts have to be compared as
    // numbers.
    tenth.version = "1.0.10";
    EXPECT_EQ(Signed(tenth).verify(100'000, "1.0.9"), true);

    // The signature is judged before the version: a badly signed old release
    // reports the signature.
    Signed forged = s;
    // Breaks the signature and makes the version too old at once, so the message tells which check
    // ran first.
    forged.envelope.manifest.version = "0.9.0";
    EXPECT_EQ(error_of(forged.verify()), kBadSignature);
    // And the clock before the version.
    EXPECT_EQ(error_of(s.verify(200'000, "1.0.2")), kClockWindow);
}

TEST(ReleaseEnvelope, ReleaseVersions) {
    // A version is exactly three numbers of at most six digits: 999999 passes and 1000000 does
    // not. A zero may stand alone but not lead, and signs, suffixes and spaces are refused.
    const std::pair<const char*, std::optional<ReleaseVersion>> cases[] = {
        {"1.0.10", ReleaseVersion{1, 0, 10}}, {"0.0.0", ReleaseVersion{0, 0, 0}},
        {"999999.0.999999", ReleaseVersion{999999, 0, 999999}},
        {"01.0.0", std::nullopt}, {"1.0", std::nullopt}, {"1.0.0.0", std::nullopt}, {"1.0.0-beta", std::nullopt},
        {"+1.0.0", std::nullopt}, {"1..0", std::nullopt}, {"1000000.0.0", std::nullopt}, {"", std::nullopt},
        {"1.0.", std::nullopt}, {".1.0", std::nullopt}, {"1.0.0 ", std::nullopt}, {"1.-0.0", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto result = parse_release_version(text);
        if (expected) {
            EXPECT_EQ(result, *expected) << text;
        } else {
            EXPECT_EQ(error_of(result), kBadVersion) << text;
        }
    }
}

TEST(ReleaseEnvelope, KindsAndPackageNames) {
    // The signature is empty because neither the kind nor the file name depends on it.
    Envelope e{installer(), ""};
    EXPECT_TRUE(require_installer_release(e));
    EXPECT_EQ(package_file_name(e.manifest), "NOLT-Client-1.0.1-x64-setup.exe");
    // The three fields change together to form the other permitted kind, a source archive, which
    // is a valid manifest but not an installer.
    e.manifest.format = 2, e.manifest.channel = "development", e.manifest.target = "windows-x64-source-zip";
    EXPECT_EQ(error_of(require_installer_release(e)), kNotInstallerChannel);
    EXPECT_EQ(package_file_name(e.manifest), "NOLT-1.0.1.zip");
}

TEST(ReleaseEnvelope, VerificationKeyIsFortyFourCanonicalCharacters) {
    // 32 bytes are ten groups of three and two bytes over, which gives 44 characters with one
    // padding sign.
    const std::string key(32, '\x07');
    EXPECT_EQ(decode_verification_key(base64_encode(key)), key);
    const std::string text = base64_encode(key);
    // 31 and 33 bytes also encode to 44 characters, so the length of the text is not enough and
    // the decoded size has to be checked. The text ending in "B=" has the right length but sets a
    // bit that padding requires to be zero.
    for (const std::string& bad : {text.substr(0, 43), text + "\n", base64_encode(std::string(31, 'k')),
                                   base64_encode(std::string(33, 'k')), text.substr(0, 42) + "B=", std::string()}) {
        EXPECT_EQ(error_of(decode_verification_key(bad)), kBadEncoding) << bad;
    }
}

TEST(ReleaseEnvelope, StagedCopyRefusesAManifestThatBreaksTheRules) {
    Envelope e{installer(), "AAAA"};
    // Writing applies the manifest rules as well as reading does, so an envelope changed in memory
    // to a size of zero cannot be written out.
    e.manifest.bytes = 0;
    EXPECT_EQ(error_of(write_release_envelope(e)), kBadManifest);
}

}  // namespace
}  // namespace nolt::release_update
