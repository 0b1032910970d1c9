// The system's cryptographic random generator.
#pragma once
#include <span>

namespace nolt::platform {

// Fills `out` with random bytes from the kernel. Never fails: a system that
// cannot give randomness ends the process rather than hand out weak tokens.
void fill_random(std::span<unsigned char> out);

}  // namespace nolt::platform
