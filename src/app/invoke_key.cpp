/*
 * Draws one random key per process, turns it into printable text, and compares presented texts
 * with an expected one without stopping at the first difference. The key is made on first use and
 * stays the same afterwards.
 */
#include "app/invoke_key.hpp"

#include "app/ipc.hpp"
#include "platform/random.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace nolt::app {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kZ85Alphabet.size() == 85);

constexpr std::size_t kInvokeKeyBytes = 16;

}  // namespace

std::string z85_encode(std::span<const unsigned char> bytes) {
    if (bytes.size() % 4 != 0) throw std::invalid_argument("Z85 needs whole groups of 4 bytes");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        std::array<char, 5> group{};
        // Division yields the lowest digit first, so the group fills from the back. Five digits
        // suffice because 85^5 exceeds 2^32; bytes 0, 0, 0, 86 give "00011".
        for (int digit = 4; digit >= 0; --digit) {
            group[static_cast<std::size_t>(digit)] = kZ85Alphabet[value % 85];
            value /= 85;
        }
        out.append(group.data(), group.size());
    }
    return out;
}

bool constant_time_equal(std::string_view presented, std::string_view expected) {
    // Walk the expected text whole whatever was presented, so the time says
    // nothing about how much of a guess was right.
    unsigned char difference = presented.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A missing character counts as 0; the length mismatch is already recorded in
        // `difference`, so padding cannot make a short text equal.
        const unsigned char theirs = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
        difference |= static_cast<unsigned char>(theirs ^ static_cast<unsigned char>(expected[i]));
    }
    return difference == 0;
}

const std::string& invoke_key() {
    // Initialisation runs once even when threads race here. The string is never deleted, so the
    // returned reference stays valid during shutdown too.
    static const std::string* key = [] {
        std::array<unsigned char, kInvokeKeyBytes> bytes{};
        platform::fill_random(bytes);
        return new std::string(z85_encode(bytes));
    }();
    return *key;
}

}  // namespace nolt::app
