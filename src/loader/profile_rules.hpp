// Acceptance rules for a loader's launch profile, which is the only source of
// the library list, and the small text rules the loader code shares. Pure
// functions: no files, no network, no state.
#pragma once
#include "core/result.hpp"
#include "loader/loader_spec.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::loader {

inline constexpr std::uint64_t kMaxJarBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kMaxProfileLibraries = 64;

// One accepted library, in profile order.
struct LoaderLibrary {
    std::optional<std::uint64_t> size;  // 1 .. kMaxJarBytes when the profile gives it
    std::string path;                   // Maven path of the jar
    std::optional<std::string> sha256;  // lower-cased when the profile gives it
    std::string source;                 // the base URL the jar is fetched from
    bool operator==(const LoaderLibrary&) const = default;
};

// Three non-empty groups of ASCII digits joined by single dots, at most 32
// bytes, and a safe path segment ("0.16.9").
bool is_loader_version(std::string_view text);

// "group:artifact:version" to "group/as/path/artifact/version/artifact-version.jar".
Result<std::string> maven_jar_path(const LoaderSpec& spec, std::string_view coordinate);

// The library plan of a profile for this game and loader version, checked
// against the allowed library sources.
Result<std::vector<LoaderLibrary>> parse_loader_profile(const LoaderSpec& spec, const LoaderEndpoints& endpoints,
                                                        const nlohmann::json& profile, std::string_view game,
                                                        std::string_view loader);

}  // namespace nolt::loader
