// The per-run invoke key and its Z85 text form.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace nolt::app {

// Z85 (ZeroMQ Base-85): each 4 bytes, read big-endian, become 5 characters,
// most significant digit first. The length must be a multiple of 4.
std::string z85_encode(std::span<const unsigned char> bytes);

// Compares two texts in time that depends only on `expected`'s length.
bool constant_time_equal(std::string_view presented, std::string_view expected);

}  // namespace nolt::app
