// Fresh random texts for names and boundaries.
#pragma once
#include <string>

namespace nolt {

// 32 random bytes as unpadded URL-safe Base64: always 43 characters of
// A-Z a-z 0-9 - _.
std::string random_token_b64();

}  // namespace nolt
