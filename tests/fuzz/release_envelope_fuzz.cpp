// Fuzzes the reader of the release channel's envelope, on raw bytes and on
// envelopes assembled from plausible pieces (so the rules and the writer are
// reached often). Whatever the reader accepts must survive the round trip
// through the staged copy: a manifest that passes the rules is written
// canonically, read back to the same canonical bytes and signature text, and
// its canonical bytes are plain JSON holding the values the reader saw.
#include "release_update/envelope.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Mostly the first (valid) choice, so whole valid envelopes come up often.
std::string pick(FuzzedDataProvider& in, const std::vector<std::string>& choices) {
    if (in.ConsumeIntegralInRange<int>(0, 3) != 0) return choices[0];
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeRandomLengthString(24);
    return choices[in.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
}

// An envelope of the table's keys in a fuzzed order, some values bent.
std::string assembled(FuzzedDataProvider& in) {
    const std::string digest(64, 'a');
    std::vector<std::pair<std::string, std::string>> members = {
        {"format", pick(in, {"3", "2", "3.0", "-3", "256", "\"3\"", "1e0"})},
        {"product", pick(in, {"\"NOLT Client\"", "\"NOLT client\"", "\"NOLT\\u0020Client\"", "null"})},
        {"channel", pick(in, {"\"closed-beta\"", "\"development\"", "\"\""})},
        {"target", pick(in, {"\"windows-x64-nsis-installer\"", "\"windows-x64-source-zip\""})},
        {"version", pick(in, {"\"1.0.1\"", "\"1.0.0\"", "\"01.0.1\"", "\"1.0\"", "\"999999.999999.999999\"", "\"1.0.1\\n\""})},
        {"publishedAt", pick(in, {"100000", "0", "18446744073709551615", "18446744073709551616", "100000.5"})},
        {"expiresAt", pick(in, {"100600", "2692000", "2692001", "100000"})},
        {"bytes", pick(in, {"20", "0", "268435456", "268435457"})},
        {"sha256", pick(in, {"\"" + digest + "\"", "\"" + std::string(64, 'A') + "\"", "\"" + digest.substr(1) + "\""})},
    };
    if (in.ConsumeIntegralInRange<int>(0, 5) == 0) members.emplace_back(pick(in, {"format", "extra", "bytes"}), "1");
    for (std::size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[in.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
    if (in.ConsumeIntegralInRange<int>(0, 5) == 0 && !members.empty()) members.pop_back();
    std::string manifest = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        manifest += (i ? "," : "") + std::string(in.ConsumeBool() ? " " : "") + "\"" + members[i].first + "\":" + members[i].second;
    }
    manifest += "}";
    const std::string signature = "\"" + pick(in, {std::string(86, 'A') + "==", std::string(88, 'A'), "AAAA"}) + "\"";
    return in.ConsumeBool() ? "{\"manifest\":" + manifest + ",\"signature\":" + signature + "}"
                            : "{\"signature\":" + signature + ",\n\"manifest\":" + manifest + "}" + in.ConsumeRandomLengthString(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nolt::release_update;
    FuzzedDataProvider in(data, size);
    const std::string input = in.ConsumeBool() ? assembled(in) : in.ConsumeRemainingBytesAsString();
    const auto envelope = decode_release_envelope(input);
    if (!envelope) return 0;
    // Every accepted document is an object with exactly these members.
    const auto plain = nlohmann::json::parse(input, nullptr, false);
    require(plain.is_object() && plain.size() == 2 && plain["manifest"].size() == 9);
    require(plain["signature"].get<std::string>() == envelope->signature);

    const auto canonical = check_release_manifest(envelope->manifest);
    if (!canonical) return 0;
    const auto reread = nlohmann::json::parse(*canonical);
    const Manifest& m = envelope->manifest;
    require(reread.size() == 9 && reread["format"] == m.format && reread["product"] == "NOLT Client" &&
            reread["version"] == m.version && reread["sha256"] == m.sha256 && reread["bytes"] == m.bytes &&
            reread["publishedAt"] == m.published_at && reread["expiresAt"] == m.expires_at);
    require(parse_release_version(m.version).has_value());
    require(package_file_name(m).find(m.version) != std::string::npos);

    const auto staged = write_release_envelope(*envelope);
    if (!staged) return 0;
    const auto again = decode_release_envelope(*staged);
    require(again.has_value());
    require(write_manifest_json(again->manifest) == *canonical && again->signature == envelope->signature);
    return 0;
}
