/*
 * Reads a release envelope from JSON, checks its manifest against fixed rules, rebuilds the exact
 * bytes that were signed and verifies the signature over them. Decoding checks only shape and
 * types; values are judged in check_release_manifest, which both verify_release and
 * write_release_envelope go through. Because the signed message is rebuilt from the parsed fields,
 * the spacing and key order of the received file do not affect the signature. No function here
 * keeps state between calls, and the clock is read only by unix_time_now, so verification takes
 * the time as an argument.
 */
#include "release_update/envelope.hpp"

#include "core/base64.hpp"
#include "core/digest.hpp"
#include "core/ed25519.hpp"
#include "core/json.hpp"
#include "platform/system_info.hpp"
#include "release_update/messages.hpp"

#include <array>
#include <limits>

namespace nolt::release_update {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kProduct = "NOLT Client";
constexpr std::uint64_t kMaxPackageBytes = 268'435'456;     // 256 MiB
constexpr std::uint64_t kMaxLifetimeSeconds = 2'592'000;    // 30 days
constexpr std::uint64_t kClockSkewSeconds = 300;
// Bounds the text handed to the decoder. A 64-byte signature needs only 88 Base64 characters.
constexpr std::size_t kMaxSignatureChars = 1024;
// Base64 writes 32 bytes as eleven groups of four characters, padding included.
constexpr std::size_t kKeyChars = 44;

struct ReleaseKind {
    std::uint8_t format;
    std::string_view channel;
    std::string_view target;
};
constexpr ReleaseKind kSourceZip{2, "development", "windows-x64-source-zip"};
constexpr ReleaseKind kInstaller{3, "closed-beta", "windows-x64-nsis-installer"};

// All three fields must match the same kind; format 3 with the "development" channel is neither
// kind.
bool is_kind(const Manifest& m, const ReleaseKind& kind) {
    return m.format == kind.format && m.channel == kind.channel && m.target == kind.target;
}

// Reads the members of `object` into the fields `assign` names: every member
// must be known and every known key present.
template <std::size_t N, class Assign>
Result<void> read_members(const Json& object, const std::array<std::string_view, N>& keys, Assign assign) {
    if (!object.is_object()) return fail("not an object");
    if (object.size() != N) return fail("wrong number of members");
    for (const auto key : keys) {
        const Json* value = json::find_member(object, key);
        if (!value) return fail("missing member " + std::string(key));
        NOLT_TRY_VOID(assign(key, *value));
    }
    return {};
}

Result<std::string> text_of(const Json& value) {
    if (!value.is_string()) return fail("not a string");
    return value.get<std::string>();
}

Result<std::uint64_t> number_of(const Json& value) {
    const auto n = json::as_unsigned(value);
    if (!n) return fail("not an unsigned integer");
    return *n;
}

Result<Manifest> decode_manifest(const Json& object) {
    static constexpr std::array<std::string_view, 9> kKeys = {
        "format", "product", "channel", "target", "version", "publishedAt", "expiresAt", "bytes", "sha256"};
    Manifest m;
    NOLT_TRY_VOID(read_members(object, kKeys, [&m](std::string_view key, const Json& value) -> Result<void> {
        if (key == "format") {
            NOLT_TRY(const std::uint64_t n, number_of(value));
            // The range is tested before the narrowing cast; without it 258 would become 2 and
            // pass as the source zip format.
            if (n > 255) return fail("format out of range");
            m.format = static_cast<std::uint8_t>(n);
        } else if (key == "product") {
            NOLT_TRY(m.product, text_of(value));
        } else if (key == "channel") {
            NOLT_TRY(m.channel, text_of(value));
        } else if (key == "target") {
            NOLT_TRY(m.target, text_of(value));
        } else if (key == "version") {
            NOLT_TRY(m.version, text_of(value));
        } else if (key == "publishedAt") {
            NOLT_TRY(m.published_at, number_of(value));
        } else if (key == "expiresAt") {
            NOLT_TRY(m.expires_at, number_of(value));
        } else if (key == "bytes") {
            NOLT_TRY(m.bytes, number_of(value));
        } else {
            // The last branch takes whatever key is left, so a key added to kKeys needs its own
            // branch above this one.
            NOLT_TRY(m.sha256, text_of(value));
        }
        return {};
    }));
    return m;
}

// Up to six digits, no leading zero unless the number is "0".
std::optional<std::uint32_t> version_number(std::string_view text) {
    // Six digits give at most 999,999, so the sum below cannot overflow 32 bits.
    if (text.empty() || text.size() > 6) return std::nullopt;
    // Refusing "01" leaves each number a single spelling, so equal versions have equal text.
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    std::uint32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
}

}  // namespace

Result<Envelope> decode_release_envelope(std::string_view bytes) {
    NOLT_TRY(const Json document, json::parse(bytes, {.refuse_duplicate_keys = true}));
    static constexpr std::array<std::string_view, 2> kKeys = {"manifest", "signature"};
    Envelope envelope;
    NOLT_TRY_VOID(read_members(document, kKeys, [&envelope](std::string_view key, const Json& value) -> Result<void> {
        if (key == "manifest") {
            NOLT_TRY(envelope.manifest, decode_manifest(value));
        } else {
            NOLT_TRY(envelope.signature, text_of(value));
        }
        return {};
    }));
    return envelope;
}

// These bytes are the message the signature covers. Changing the key order, the spacing or the
// number format would make existing signatures fail. Call it through check_release_manifest, since
// it escapes and checks nothing itself.
std::string write_manifest_json(const Manifest& m) {
    // Every value that passes the rules is printable ASCII without '"' or
    // '\', so the strings are written as they are.
    std::string out;
    out += R"({"format":)" + std::to_string(m.format);
    out += R"(,"product":")" + m.product;
    out += R"(","channel":")" + m.channel;
    out += R"(","target":")" + m.target;
    out += R"(","version":")" + m.version;
    out += R"(","publishedAt":)" + std::to_string(m.published_at);
    out += R"(,"expiresAt":)" + std::to_string(m.expires_at);
    out += R"(,"bytes":)" + std::to_string(m.bytes);
    out += R"(,"sha256":")" + m.sha256 + R"("})";
    return out;
}

Result<std::string> check_release_manifest(const Manifest& m) {
    // The expiry is compared with the publication time before the subtraction, so the unsigned
    // difference cannot wrap. A lifetime of exactly 2,592,000 seconds passes. Fixing the kind, the
    // product and the hex digest also keeps characters that need JSON escaping out of those
    // strings.
    const bool valid = (is_kind(m, kSourceZip) || is_kind(m, kInstaller)) && m.product == kProduct && m.bytes >= 1 &&
                       m.bytes <= kMaxPackageBytes && is_lower_hex(m.sha256, kSha256HexDigits) && m.published_at != 0 &&
                       m.expires_at > m.published_at && m.expires_at - m.published_at <= kMaxLifetimeSeconds;
    if (!valid) return fail(std::string(kBadManifest));
    // The version is the one free text left, and parsing limits it to digits and two dots before
    // it is written out.
    NOLT_TRY_VOID(parse_release_version(m.version));
    return write_manifest_json(m);
}

Result<std::string> write_release_envelope(const Envelope& envelope) {
    auto canonical = check_release_manifest(envelope.manifest);
    if (!canonical) return fail(std::string(kBadManifest));
    // The signature is checked canonical Base64 before anything is staged, so
    // it needs no escaping either; anything else is refused rather than escaped.
    for (const char c : envelope.signature) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return fail(std::string(kBadManifest));
    }
    return R"({"manifest":)" + *canonical + R"(,"signature":")" + envelope.signature + R"("})";
}

Result<bool> verify_release(const Envelope& envelope, std::string_view key, std::string_view current, std::uint64_t now) {
    const Manifest& m = envelope.manifest;
    NOLT_TRY(const std::string canonical, check_release_manifest(m));

    if (envelope.signature.size() > kMaxSignatureChars) return fail(std::string(kBadEncoding));
    const auto signature = base64_decode_canonical(envelope.signature);
    if (!signature || signature->size() != kEd25519SignatureBytes) return fail(std::string(kBadEncoding));

    // The time and version tests come after this, so their answers are given only for a manifest
    // signed with the channel's key.
    if (!ed25519_verify(key, *signature, canonical)) return fail(std::string(kBadSignature));

    // The sum saturates instead of wrapping, because a wrapped value would be small and make valid
    // releases look unpublished.
    const std::uint64_t latest_start =
        now > std::numeric_limits<std::uint64_t>::max() - kClockSkewSeconds ? std::numeric_limits<std::uint64_t>::max()
                                                                            : now + kClockSkewSeconds;
    // The allowance applies only to the start. With now at 100,000 a release published at 100,300
    // passes and one at 100,301 does not, while expiry is exact: now equal to expires_at is
    // already too late.
    if (latest_start < m.published_at || now >= m.expires_at) return fail(std::string(kClockWindow));

    NOLT_TRY(const ReleaseVersion offered, parse_release_version(m.version));
    NOLT_TRY(const ReleaseVersion base, parse_release_version(current));
    // Versions compare as number tuples, so 1.10.0 is newer than 1.9.0, which a text comparison
    // would get wrong.
    if (offered < base) return fail(std::string(kOlderRelease));
    return offered > base;
}

Result<ReleaseVersion> parse_release_version(std::string_view text) {
    std::array<std::uint32_t, 3> numbers{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::size_t dot = text.find('.', start);
        const bool last = i + 1 == numbers.size();
        if (last != (dot == std::string_view::npos)) return fail(std::string(kBadVersion));
        const auto number = version_number(text.substr(start, last ? std::string_view::npos : dot - start));
        if (!number) return fail(std::string(kBadVersion));
        numbers[i] = *number;
        // After the last number dot is npos and this wraps to 0, which is harmless as the loop
        // ends there.
        start = dot + 1;
    }
    return ReleaseVersion{numbers[0], numbers[1], numbers[2]};
}

Result<std::uint64_t> unix_time_now() {
    auto now = platform::unix_time_now();
    if (!now) return fail(std::string(kBadClock));
    return now->seconds;
}

// The source zip kind passes the manifest rules, so the installer path needs this separate test.
Result<void> require_installer_release(const Envelope& envelope) {
    if (!is_kind(envelope.manifest, kInstaller)) return fail(std::string(kNotInstallerChannel));
    return {};
}

// The version goes into the name as it stands, so the manifest should have passed
// check_release_manifest first.
std::string package_file_name(const Manifest& manifest) {
    if (is_kind(manifest, kInstaller)) return "NOLT-Client-" + manifest.version + "-x64-setup.exe";
    return "NOLT-" + manifest.version + ".zip";
}

Result<std::string> decode_verification_key(std::string_view text) {
    const auto key = text.size() == kKeyChars ? base64_decode_canonical(text) : std::nullopt;
    if (!key || key->size() != kEd25519KeyBytes) return fail(std::string(kBadEncoding));
    return *key;
}

}  // namespace nolt::release_update
