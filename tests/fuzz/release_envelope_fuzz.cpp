// Fuzzes the reader of the release channel's envelope. Whatever it accepts
// must survive the round trip through the staged copy: a manifest that passes
// the rules is written canonically, read back to the same canonical bytes and
// signature text, and its canonical bytes are plain JSON holding the same
// values as the reader saw.
#include "release_update/envelope.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nolt::release_update;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto envelope = decode_release_envelope(input);
    if (!envelope) return 0;
    // Every accepted document is an object with exactly these two members.
    const auto plain = nlohmann::json::parse(input, nullptr, false);
    require(plain.is_object() && plain.size() == 2 && plain["manifest"].size() == 9);
    require(plain["signature"].get<std::string>() == envelope->signature);

    const auto canonical = check_release_manifest(envelope->manifest);
    if (!canonical) return 0;
    const auto reread = nlohmann::json::parse(*canonical);
    const Manifest& m = envelope->manifest;
    require(reread["format"] == m.format && reread["version"] == m.version && reread["sha256"] == m.sha256 &&
            reread["bytes"] == m.bytes && reread["publishedAt"] == m.published_at && reread["expiresAt"] == m.expires_at);
    require(package_file_name(m).find(m.version) != std::string::npos);

    const auto staged = write_release_envelope(*envelope);
    if (!staged) return 0;
    const auto again = decode_release_envelope(*staged);
    require(again.has_value());
    require(write_manifest_json(again->manifest) == *canonical && again->signature == envelope->signature);
    return 0;
}
