/*
 * Checks the digest functions against known answers, and the running digest against the one-shot
 * form. A running digest is built for one algorithm, fed with update, and ended once with finish
 * for raw bytes or finish_hex for text. The last test covers the checks on digest text, which look
 * at both its length and its alphabet.
 */
#include "core/digest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nolt {
namespace {

TEST(Digest, KnownAnswersInLowerCaseHex) {
    EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha512_hex("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Fed in uneven pieces (empty ones too), the running digest equals the one-shot one.
TEST(Digest, PiecesHashLikeTheWhole) {
    const std::string whole(200000, 'a');
    Digest digest(DigestKind::sha256);
    ASSERT_TRUE(digest.started());
    // The steps grow as 1, 4, 13, 40, so the pieces start at 0, 1, 5, 18 and rarely line up with
    // the hash's 64-byte blocks. substr shortens the last piece to what is left.
    for (std::size_t at = 0, step = 1; at < whole.size(); at += step, step = step * 3 + 1) {
        digest.update(std::string_view(whole).substr(at, step));
        digest.update({});
    }
    const std::string hex = digest.finish_hex();
    EXPECT_EQ(hex, "2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be");
    EXPECT_EQ(hex, sha256_hex(whole));
}

TEST(Digest, RawBytesAreTheHexDigits) {
    Digest digest(DigestKind::sha1);
    digest.update("abc");
    const std::string raw = digest.finish();
    ASSERT_EQ(raw.size(), 20u);
    // The cast matters because char may be signed, and 0xa9 would then compare as a negative
    // number.
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0xa9);
    EXPECT_EQ(static_cast<unsigned char>(raw[19]), 0x9d);
}

TEST(Digest, HexTextChecks) {
    EXPECT_TRUE(is_lower_hex(std::string(40, 'a'), kSha1HexDigits));
    EXPECT_TRUE(is_lower_hex("0123456789abcdef", 16));
    EXPECT_FALSE(is_lower_hex(std::string(39, 'a'), kSha1HexDigits));
    EXPECT_FALSE(is_lower_hex(std::string(41, 'a'), kSha1HexDigits));
    // The length is right here, so only the last character can cause the refusal. is_hex accepts
    // upper case, as the F below shows, while is_lower_hex does not.
    EXPECT_FALSE(is_lower_hex(std::string(63, 'a') + "A", kSha256HexDigits));
    EXPECT_FALSE(is_lower_hex(std::string(63, 'a') + "g", kSha256HexDigits));
    EXPECT_TRUE(is_hex(std::string(63, 'a') + "F", kSha256HexDigits));
    EXPECT_FALSE(is_hex(std::string(63, 'a') + "G", kSha256HexDigits));
    EXPECT_FALSE(is_hex(std::string(127, 'a'), kSha512HexDigits));
}

}  // namespace
}  // namespace nolt
