// Fuzzes the reader of backup manifests: a fault is placed by line and
// column; what it reads is written back and reads as the same manifest; a
// manifest its rules accept holds only paths that join under a root segment
// by segment, sorted and unique, with lower-case sums. The input as one path
// also checks the path rule against the name rule of its segments.
#include "world_backup/manifest.hpp"
#include "world_backup/path_rules.hpp"

#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using nolt::fuzz::require;
using namespace nolt::world_backup;

// The path rule, from the name rule of each segment.
bool path_rule_by_segments(std::string_view path) {
    if (path.size() > kMaxPathBytes) return false;
    std::size_t segments = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!is_valid_name_segment(path.substr(start, i - start))) return false;
            if (i < path.size()) ++segments;
            start = i + 1;
        }
    }
    return segments <= kMaxPathSegments;
}

void check_path(std::string_view path) {
    const bool valid = is_valid_backup_path(path);
    require(valid == path_rule_by_segments(path));
    const auto joined = join_backup_path("/root", path);
    require(joined.has_value() == valid);
    if (valid) require(joined->string() == "/root/" + std::string(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_path(text);
    const auto manifest = parse_manifest(text);
    if (!manifest) {
        require(manifest.error().find(" at line ") != std::string::npos);
        return 0;
    }
    const std::string written = manifest_to_json(*manifest);
    const auto again = parse_manifest(written);
    require(again && *again == *manifest);
    require(manifest_to_json(*again) == written);
    if (!check_manifest(*manifest, manifest->instance, manifest->summary.id)) return 0;
    require(manifest->format == kManifestFormat && manifest->summary.files == manifest->files.size());
    for (std::size_t i = 0; i < manifest->directories.size(); ++i) {
        check_path(manifest->directories[i]);
        require(is_valid_backup_path(manifest->directories[i]));
        if (i > 0) require(manifest->directories[i - 1] < manifest->directories[i]);
    }
    for (std::size_t i = 0; i < manifest->files.size(); ++i) {
        const Entry& entry = manifest->files[i];
        require(is_valid_backup_path(entry.path) && entry.sha256.size() == 64);
        for (char c : entry.sha256) require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (i > 0) require(manifest->files[i - 1].path < entry.path);
    }
    return 0;
}
