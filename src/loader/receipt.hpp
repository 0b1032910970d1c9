// The loader receipt `receipt.json` of one game version: which loader version
// is in use, the digest of its stored profile and every library jar.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::loader {

struct Artifact {
    std::string rel;     // Maven path under the loader folder's `libraries/`
    std::string sha256;  // 64 lower-case hex digits
    std::uint64_t bytes = 0;
    bool operator==(const Artifact&) const = default;
};

struct Receipt {
    std::string game;
    std::string loader;
    std::string profile_sha256;
    std::vector<Artifact> artifacts;
    bool operator==(const Receipt&) const = default;
};

// Pretty JSON with two-space indents, members in their fixed order, no final
// line break.
std::string write_loader_receipt(const Receipt& receipt);

// The stored object form (every member required once, others ignored) or the
// positional array form; faults are worded with line and column.
Result<Receipt> parse_loader_receipt(std::string_view bytes);

}  // namespace nolt::loader
