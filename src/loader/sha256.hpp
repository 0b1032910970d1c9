// SHA-256 digests as text, the form loader profiles and receipts use.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nolt::loader {

// 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

// A present text of exactly 64 ASCII hex digits, either case.
bool is_sha256_hex(const std::optional<std::string_view>& text);

}  // namespace nolt::loader
