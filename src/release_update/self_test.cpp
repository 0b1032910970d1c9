/*
 * Exercises verify_release with throwaway keys and a made-up manifest, and counts how many
 * verdicts come out as required. The manifest is signed with one key pair, then tried unchanged,
 * altered, with a foreign key, past its expiry and against other running versions. Time and
 * version are passed in as fixed values, so the system clock and the program's own release play no
 * part.
 */
#include "release_update/self_test.hpp"

#include "core/base64.hpp"
#include "core/digest.hpp"
#include "core/ed25519.hpp"
#include "platform/random.hpp"
#include "release_update/envelope.hpp"

#include <array>
#include <optional>

namespace nolt::release_update {
namespace {

constexpr std::string_view kCannotTest = "Nie można wykonać testu podpisu.";

std::optional<Ed25519KeyPair> one_time_pair() {
    std::array<unsigned char, kEd25519KeyBytes> seed{};
    platform::fill_random(seed);
    return ed25519_key_pair(std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size()));
}

// The values follow the field order of Manifest. The size of 20 is the length of the hashed text,
// and the release is valid from 100,000 until just before 100,600.
Manifest synthetic_manifest() {
    return {2, "NOLT Client", "development", "windows-x64-source-zip", "1.0.1", 100'000, 100'600, 20,
            sha256_hex("synthetic test bytes")};
}

}  // namespace

Result<SelfTestResult> signature_self_test() {
    const auto a = one_time_pair();
    const auto b = one_time_pair();
    if (!a || !b) return fail(std::string(kCannotTest));
    NOLT_TRY(const std::string canonical, check_release_manifest(synthetic_manifest()));
    const auto signature = ed25519_sign(*a, canonical);
    if (!signature) return fail(std::string(kCannotTest));
    const Envelope signed_envelope{synthetic_manifest(), base64_encode(*signature)};
    Envelope changed = signed_envelope;
    // A size of 21 still satisfies the manifest rules, so the refusal has to come from the
    // signature.
    changed.manifest.bytes = 21;

    enum class Outcome { newer, same, refused };
    struct Case {
        // The envelope and key are references to locals of this function, which must outlive the
        // table.
        const Envelope& envelope;
        const std::string& key;
        std::string_view current;
        std::uint64_t now;
        Outcome required;
    };
    const Case cases[] = {
        {signed_envelope, a->public_key, "1.0.0", 100'000, Outcome::newer},
        {changed, a->public_key, "1.0.0", 100'000, Outcome::refused},
        {signed_envelope, b->public_key, "1.0.0", 100'000, Outcome::refused},
        {signed_envelope, a->public_key, "1.0.0", 100'601, Outcome::refused},
        {signed_envelope, a->public_key, "1.0.2", 100'000, Outcome::refused},
        {signed_envelope, a->public_key, "1.0.1", 100'000, Outcome::same},
    };
    SelfTestResult result{0, static_cast<int>(std::size(cases))};
    for (const Case& c : cases) {
        const auto verdict = verify_release(c.envelope, c.key, c.current, c.now);
        // Any error counts as refused, whatever its text, so a case can pass for a different
        // reason than the one intended.
        const Outcome outcome = !verdict ? Outcome::refused : *verdict ? Outcome::newer : Outcome::same;
        if (outcome == c.required) ++result.passed;
    }
    return result;
}

nlohmann::ordered_json self_test_json(const SelfTestResult& result) {
    return {{"passed", result.passed}, {"total", result.total}};
}

}  // namespace nolt::release_update
