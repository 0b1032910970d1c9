// SHA-256 digest texts as loader profiles, repositories and receipts carry
// them (the digest itself is core's sha256_hex).
#pragma once
#include <optional>
#include <string_view>

namespace nolt::loader {

// A present text of exactly 64 ASCII hex digits, either case.
bool is_sha256_hex(const std::optional<std::string_view>& text);

}  // namespace nolt::loader
