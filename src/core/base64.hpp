// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nolt {

std::string base64_encode(std::string_view bytes);

// The bytes of `text` when it is the one canonical encoding of them: padded,
// no white space, no stray bits in the last character, so encoding the
// result again gives `text` byte for byte. Anything else is nothing.
std::optional<std::string> base64_decode_canonical(std::string_view text);

}  // namespace nolt
