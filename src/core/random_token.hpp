// Fresh random texts for names and boundaries, and the URL-safe Base64 they
// are written in.
#pragma once
#include <string>
#include <string_view>

namespace nolt {

// Unpadded URL-safe Base64 (A-Z a-z 0-9 - _, no '=') of any bytes.
std::string base64url(std::string_view bytes);

// 32 random bytes as unpadded URL-safe Base64: always 43 characters of
// A-Z a-z 0-9 - _.
std::string random_token_b64();

}  // namespace nolt
