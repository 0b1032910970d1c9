/*
 * Draws tokens in bulk to pin their length, alphabet and freshness, then checks the unpadded
 * URL-safe Base64 encoder against fixed pairs of bytes and text.
 */
#include "core/random_token.hpp"

#include <gtest/gtest.h>

#include <set>

namespace nolt {
namespace {

TEST(RandomToken, IsFortyThreeUrlSafeCharactersAndFresh) {
    std::set<std::string> seen;
    std::set<char> used;
    for (int i = 0; i < 2000; ++i) {
        const std::string token = random_token_b64();
        // 32 bytes are 256 bits, and 42 characters of six bits carry only 252, so a 43rd is
        // needed; '=' padding would make it 44.
        ASSERT_EQ(token.size(), 43u);
        for (char c : token) {
            const bool url_safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                  c == '-' || c == '_';
            ASSERT_TRUE(url_safe) << token;
            used.insert(c);
        }
        // 32 bytes leave the last character's low two bits zero.
        EXPECT_NE(std::string("AEIMQUYcgkosw048").find(token.back()), std::string::npos) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 2000u);
    // 2000 tokens of 43 characters are 86,000 draws from 64 symbols, so with evenly spread bytes a
    // missing symbol is practically impossible.
    EXPECT_EQ(used.size(), 64u) << "the whole alphabet shows up";
}

}  // namespace
}  // namespace nolt

namespace nolt {
namespace {

TEST(Base64Url, MatchesTheStandardVectorsWithoutPadding) {
    // RFC 4648 section 10, with '=' dropped; then bytes that use '-' and '_'.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg"},         {"fo", "Zm8"},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64url(bytes), text) << text;
}

}  // namespace
}  // namespace nolt
