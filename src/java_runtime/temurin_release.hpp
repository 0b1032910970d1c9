// Which Temurin package a Java major gets: one JRE of the target system chosen
// from the Adoptium latest-assets answer, trusted only once every field has the form
// its release name dictates. Also the release-name grammar and the version
// text rule that the receipt and the runtime checks share.
#pragma once
#include "core/result.hpp"
#include "platform/target_system.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::java_runtime {

inline constexpr std::uint64_t kMaxTemurinPackageBytes = 188'743'680;  // 180 MiB

struct TemurinPackage {
    std::string release_name;     // e.g. jdk-21.0.5+11
    std::string openjdk_version;  // e.g. 21.0.5+11-LTS
    std::string name;             // the package file name
    std::string link;             // the package address on the GitHub host
    std::string checksum;         // SHA-256, 64 lower-case hex digits
    std::uint64_t size = 0;       // 1 .. kMaxTemurinPackageBytes
};

// Chooses the package of `target` for `major` (8, 17 or 21) from the parsed
// answer; the link must lie on `github_host`. Reads no file, network or state.
Result<TemurinPackage> select_temurin_asset(const nlohmann::json& answer, int major, std::string_view github_host,
                                            const platform::TargetSystem& target);

// The major (8, 17 or 21) a Temurin release name denotes, or none.
std::optional<int> parse_temurin_release_name(std::string_view text);

// A plausible version text of `major`: "1.8." / "17." / "21." first, at most
// 80 bytes of A-Z a-z 0-9 + - . _.
bool is_valid_java_version_text(std::string_view text, int major);

// A string member of an object, or "Brak pola {key} w odpowiedzi Temurin.".
Result<std::string> temurin_field_text(const nlohmann::json& value, std::string_view key);

}  // namespace nolt::java_runtime
