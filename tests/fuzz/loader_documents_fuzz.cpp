// Fuzzes what the Fabric and Quilt services answer: the loader version list,
// the launcher profile and the ".sha256" file beside a jar. A chosen version
// passes the version rule and is listed; a profile's libraries have safe Maven
// paths under allowed sources; a digest is 64 lower-case hex digits found in
// the file.
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "fuzz_support.hpp"
#include "loader/profile_rules.hpp"
#include "loader/service_answers.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using nolt::fuzz::require;
using namespace nolt::loader;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

// Every '/'-separated piece a safe segment, within the path length cap.
bool safe_relative(std::string_view path) {
    if (path.empty() || path.size() > 512) return false;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (!nolt::is_safe_path_segment(path.substr(start, slash == std::string_view::npos ? slash : slash - start))) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const LoaderSpec* spec : {&fabric_spec(), &quilt_spec()}) {
        if (const auto digest = read_published_sha256(*spec, text)) {
            require(digest->size() == 64 && digest->find_first_not_of("0123456789abcdef") == std::string::npos);
            require(lower(std::string(text)).find(*digest) != std::string::npos);
        }
        if (const auto path = maven_jar_path(*spec, text)) {
            require(safe_relative(*path));
            require(path->ends_with(".jar"));
        }
        const auto parsed = nolt::json::parse(text);
        if (!parsed) continue;
        if (const auto version = stable_loader_version(*spec, *parsed)) {
            require(is_loader_version(*version));
            require(parsed->is_array() && std::any_of(parsed->begin(), parsed->end(), [&](const nlohmann::json& e) {
                        return e.is_object() && e.contains("loader") && e["loader"].is_object() &&
                               e["loader"].value("version", nlohmann::json()) == *version;
                    }));
        }
        const LoaderEndpoints endpoints = loader_endpoints(*spec);
        for (const std::string_view game : {"1.21.4", "1.20.1"}) {
            const auto libraries = parse_loader_profile(*spec, endpoints, *parsed, game, "0.16.9");
            if (!libraries) continue;
            for (const LoaderLibrary& library : *libraries) {
                require(safe_relative(library.path));
                require(std::find(endpoints.library_bases.begin(), endpoints.library_bases.end(), library.source) !=
                        endpoints.library_bases.end());
            }
        }
    }
    return 0;
}
