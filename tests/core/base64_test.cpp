/*
 * Checks that Base64 text decodes only in its one canonical form, and that Ed25519 key derivation,
 * signing and verification agree on a published vector. The signature test starts from a seed,
 * derives the key pair, signs an empty message, and then changes one input at a time to see it
 * refused.
 */
#include "core/base64.hpp"
#include "core/ed25519.hpp"

#include <gtest/gtest.h>

namespace nolt {
namespace {

// Reads two digits per byte. The bound i + 1 < size leaves out an unpaired last digit, and stoi
// throws if a pair does not start with a hex digit.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

TEST(Base64, EncodesTheStandardVectors) {
    // The last pair reaches the two non-alphanumeric characters: the bits of FB FF split into 62,
    // 63 and 60, which encode as +, / and 8.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(base64_decode_canonical(text), bytes) << text;
    }
}

TEST(Base64, RefusesEveryNonCanonicalText) {
    // One byte fills two characters and leaves four spare bits, which must be zero. The g in Zg==
    // is 32, binary 100000, and passes, while h is 33 and sets a spare bit. A lenient decoder
    // would read both as the same byte.
    const char* cases[] = {
        "Zg",        // padding missing
        "Zg=",       // padding short
        "Zg===",     // padding long
        "Zh==",      // stray bits under the padding
        "Zm9=",      // stray bits under one '='
        "Zm9v\n",    // trailing line break
        " Zm9v",     // leading space
        "Zm 9v",     // inner space
        "Zm9v====",  // a whole group of padding
        "Z===",      // one character of data
        "Zg==Zm9v",  // padding before the end
        "Zm-v",      // URL-safe alphabet
        "Zm9_",
        "=Zm9",
    };
    for (const char* text : cases) EXPECT_FALSE(base64_decode_canonical(text).has_value()) << text;
}

TEST(Ed25519, MatchesTheFirstPublishedTestVector) {
    const std::string seed = from_hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const std::string public_key = from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const std::string signature = from_hex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const auto pair = ed25519_key_pair(seed);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->public_key, public_key);
    EXPECT_EQ(ed25519_sign(*pair, ""), signature);
    EXPECT_TRUE(ed25519_verify(public_key, signature, ""));
    EXPECT_FALSE(ed25519_verify(public_key, signature, "x"));
    std::string flipped = signature;
    // One changed bit is enough to refuse a signature of the right length.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(ed25519_verify(public_key, flipped, ""));
    // Dropping the first byte gives a 31-byte key, and below a 63-byte signature and a 31-byte
    // seed. Wrong lengths must give a plain refusal.
    EXPECT_FALSE(ed25519_verify(public_key.substr(1), signature, ""));
    EXPECT_FALSE(ed25519_verify(public_key, signature.substr(1), ""));
    EXPECT_FALSE(ed25519_key_pair(seed.substr(1)).has_value());
}

}  // namespace
}  // namespace nolt
