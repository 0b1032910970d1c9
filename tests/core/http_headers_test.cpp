/*
 * Checks two steps of reading response headers: splitting a raw line into a trimmed name and
 * value, and deriving one announced length from the list.
 */
#include "core/http_headers.hpp"

#include <gtest/gtest.h>

namespace nolt::http {
namespace {

TEST(AnnouncedLength, OneTrustworthyNumberOrARefusal) {
    // valid and length answer different questions: with no Content-Length the list is valid but
    // has no length, while a bad value makes it invalid. Equal repeats, as two lines or as "5, 5",
    // collapse to 5; differing ones are refused, since either could be the true end of the body.
    // Signs, hex, inner spaces and a trailing comma are refused as well.
    const struct {
        HeaderList headers;
        bool valid;
        std::optional<std::uint64_t> length;
    } cases[] = {
        {{}, true, std::nullopt},
        {{{"Content-Type", "text/plain"}}, true, std::nullopt},
        {{{"Content-Length", "0"}}, true, 0},
        {{{"content-length", "42"}}, true, 42},
        {{{"Content-Length", "18446744073709551615"}}, true, UINT64_MAX},
        {{{"Content-Length", "18446744073709551616"}}, false, std::nullopt},   // one past 64 bits
        {{{"Content-Length", "99999999999999999999999"}}, false, std::nullopt},  // wraps to a small number unchecked
        {{{"Content-Length", "5"}, {"CONTENT-LENGTH", "5"}}, true, 5},
        {{{"Content-Length", "5"}, {"Content-Length", "6"}}, false, std::nullopt},
        {{{"Content-Length", "5, 5"}}, true, 5},
        {{{"Content-Length", "5,6"}}, false, std::nullopt},
        {{{"Content-Length", ""}}, false, std::nullopt},
        {{{"Content-Length", "-1"}}, false, std::nullopt},
        {{{"Content-Length", "+5"}}, false, std::nullopt},
        {{{"Content-Length", "0x10"}}, false, std::nullopt},
        {{{"Content-Length", "5 5"}}, false, std::nullopt},
        {{{"Content-Length", "5,"}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = announced_length_of(c.headers);
        const std::string shown = c.headers.empty() ? "(none)" : c.headers.back().second;
        EXPECT_EQ(got.valid, c.valid) << shown;
        EXPECT_EQ(got.length, c.length) << shown;
    }
}

TEST(HeaderLine, NameAndValueTrimmed) {
    EXPECT_EQ(split_header_line("Content-Length: 5\r\n"), (std::pair<std::string, std::string>{"Content-Length", "5"}));
    // Only the first colon separates, so the value keeps its own.
    EXPECT_EQ(split_header_line("X:\t a:b \r\n"), (std::pair<std::string, std::string>{"X", "a:b"}));
    EXPECT_EQ(split_header_line("Empty:\r\n"), (std::pair<std::string, std::string>{"Empty", ""}));
    EXPECT_EQ(split_header_line("no colon\r\n"), std::nullopt);
    // The name is empty once trimmed, which is refused; an empty value is not.
    EXPECT_EQ(split_header_line(" : value\r\n"), std::nullopt);
    EXPECT_TRUE(header_name_equal("content-LENGTH", "Content-Length"));
    EXPECT_FALSE(header_name_equal("Content-Lengt", "Content-Length"));
}

}  // namespace
}  // namespace nolt::http
