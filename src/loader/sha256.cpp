/*
 * Checks the form of an optional digest text; an absent one gives false.
 */
#include "loader/sha256.hpp"

#include "core/digest.hpp"

namespace nolt::loader {

bool is_sha256_hex(const std::optional<std::string_view>& text) { return text && is_hex(*text, kSha256HexDigits); }

}  // namespace nolt::loader
