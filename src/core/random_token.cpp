#include "core/random_token.hpp"

#include "platform/random.hpp"

#include <array>

namespace nolt {

std::string random_token_b64() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::array<unsigned char, 32> bytes{};
    platform::fill_random(bytes);
    std::string out;
    out.reserve(43);
    // 30 bytes in groups of three, then the last two as three characters.
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3F];
    }
    const std::uint32_t tail = (bytes[i] << 16) | (bytes[i + 1] << 8);
    for (int shift = 18; shift >= 6; shift -= 6) out += kAlphabet[(tail >> shift) & 0x3F];
    return out;
}

}  // namespace nolt
