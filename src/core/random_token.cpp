#include "core/random_token.hpp"

#include "platform/random.hpp"

#include <array>
#include <algorithm>
#include <cstdint>

namespace nolt {

std::string base64url(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    const auto byte = [&](std::size_t i) -> std::uint32_t { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        // 1, 2 or 3 input bytes give 2, 3 or 4 characters.
        const std::size_t characters = std::min<std::size_t>(bytes.size() - i, 3) + 1;
        for (std::size_t c = 0; c < characters; ++c) out += kAlphabet[(group >> (18 - 6 * c)) & 0x3F];
    }
    return out;
}

std::string random_token_b64() {
    std::array<unsigned char, 32> bytes{};
    platform::fill_random(bytes);
    return base64url(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace nolt
