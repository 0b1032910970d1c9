/*
 * Checks URL parsing, serialisation and percent-encoding, first against a JSON table of standard
 * cases and then against short hand-written ones. The small helpers rebuild the search, hash, port
 * and host strings that the table expects from the optional fields of a parsed Url. A refused
 * parse yields no Url, and the UrlFailure passed in tells an input that needs IDNA mapping from
 * one that is invalid; the table test counts the first kind apart.
 */
#include "core/url.hpp"

#include "support/real_fixtures.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace nolt {
namespace {

// An absent query and an empty one both give an empty string. The query is stored without its
// question mark, so the mark is added back here.
std::string search_of(const Url& url) { return url.query && !url.query->empty() ? "?" + *url.query : ""; }
std::string hash_of(const Url& url) { return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : ""; }
std::string port_of(const Url& url) { return url.port ? std::to_string(*url.port) : ""; }
std::string host_of(const Url& url) {
    return url.host.value_or("") + (url.port ? ":" + std::to_string(*url.port) : "");
}

// Whether a case's input or base holds something only IDNA mapping can judge:
// a non-ASCII character, a percent-escaped non-ASCII byte, or an "xn--" label.
bool needs_domain_mapping(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative
        // and fail the comparison.
        if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
        // A first hex digit of 8 to F means an escaped byte of 0x80 or more: %C3 counts, %2E does
        // not.
        if (text[i] == '%' && i + 1 < text.size() && std::string("89abcdefABCDEF").find(text[i + 1]) != std::string::npos)
            return true;
    }
    std::string lower = text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("xn--") != std::string::npos;
}

// The standard's own test data, every parse case: a URL that needs IDNA
// mapping is the one kind this parser leaves out, and it must say so.
TEST(UrlStandardTestData, EveryCaseParsesAsTheStandardSays) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "wpt", "urltestdata.json");
    const auto cases = nlohmann::json::parse(testing::read_file(folder / "urltestdata.json"));

    int checked = 0;
    int left_out = 0;
    for (const auto& item : cases) {
        if (!item.is_object()) continue;  // comment strings
        const std::string input = item.at("input").get<std::string>();
        SCOPED_TRACE("input: " + input);
        std::optional<Url> base;
        if (item.at("base").is_string()) {
            base = parse_url(item.at("base").get<std::string>());
            ASSERT_TRUE(base) << "base " << item.at("base");
        }
        UrlFailure failure;
        const auto url = parse_url(input, base ? &*base : nullptr, &failure);
        // Handled before the expected outcome is looked at, because a refusal for IDNA says
        // nothing about whether the standard accepts the URL.
        if (!url && failure.error == UrlError::needs_idna) {
            // Left out: IDNA mapping. Only inputs that really need it may say so.
            EXPECT_TRUE(needs_domain_mapping(input)) << "refused as needing IDNA without a reason";
            ++left_out;
            continue;
        }
        ++checked;
        if (item.value("failure", false)) {
            EXPECT_FALSE(url) << "parsed as " << url->href();
            // "relativeTo": the input fails alone but is a relative reference
            // against an ordinary base (and, for "any-base", an opaque one).
            if (item.contains("relativeTo")) {
                // Either base may do. In the standard a special-scheme input without slashes is
                // relative only to a base of the same scheme: "http:x" is relative to the second
                // base, not to the first.
                const auto https = parse_url("https://example.test/path");
                const auto http = parse_url("http://example.test/path");
                EXPECT_TRUE(parse_url(input, &*https) || parse_url(input, &*http));
                if (item.at("relativeTo") == "any-base") {
                    const auto opaque = parse_url("sc:opaque");
                    EXPECT_TRUE(parse_url(input, &*opaque));
                }
            }
            continue;
        }
        ASSERT_TRUE(url) << "expected " << item.at("href");
        EXPECT_EQ(url->href(), item.at("href").get<std::string>());
        // The scheme is held without the colon that the protocol column includes.
        EXPECT_EQ(url->scheme + ":", item.at("protocol").get<std::string>());
        EXPECT_EQ(url->username, item.at("username").get<std::string>());
        EXPECT_EQ(url->password, item.at("password").get<std::string>());
        EXPECT_EQ(url->host.value_or(""), item.at("hostname").get<std::string>());
        EXPECT_EQ(host_of(*url), item.at("host").get<std::string>());
        EXPECT_EQ(port_of(*url), item.at("port").get<std::string>());
        EXPECT_EQ(url->pathname(), item.at("pathname").get<std::string>());
        EXPECT_EQ(search_of(*url), item.at("search").get<std::string>());
        EXPECT_EQ(hash_of(*url), item.at("hash").get<std::string>());
        if (item.contains("origin")) {
            EXPECT_EQ(url->origin(), item.at("origin").get<std::string>());
        }
        // The serialisation parses again to itself.
        const auto again = parse_url(url->href());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->href(), url->href());
    }
    // Most of the data is in scope; the IDNA cases are a minority.
    EXPECT_GT(checked, 700);
    EXPECT_LT(left_out, 120);
}

struct HostCase {
    const char* input;
    const char* href;  // nullptr: refused
};

TEST(UrlHosts, SpecialHostsAreDecodedLowerCasedAndReadAsAddresses) {
    const HostCase cases[] = {
        {"https://CDN.Example.TEST/a", "https://cdn.example.test/a"},
        {"https://cdn%2Eexample.test/", "https://cdn.example.test/"},
        {"https://example.test:443/", "https://example.test/"},
        {"https://example.test:0443/", "https://example.test/"},
        {"https://example.test:444/", "https://example.test:444/"},
        {"https://example.test:65536/", nullptr},
        {"http://0x7f.1/", "http://127.0.0.1/"},
        {"http://2130706433/", "http://127.0.0.1/"},
        {"http://0177.0.0.1/", "http://127.0.0.1/"},
        {"http://1.2.3.256/", nullptr},
        {"http://[::1]/", "http://[::1]/"},
        {"http://[0:0:0:0:0:ffff:7f00:1]/", "http://[::ffff:7f00:1]/"},
        {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
        {"http://exa mple.test/", nullptr},
        {"http://exa%25mple.test/", nullptr},
        {"http:///", nullptr},
        {"nolt://LOCALHOST/", "nolt://LOCALHOST/"},
    };
    for (const auto& c : cases) {
        const auto url = parse_url(c.input);
        if (!c.href) {
            EXPECT_FALSE(url) << c.input;
            continue;
        }
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->href(), c.href) << c.input;
    }
}

TEST(UrlHosts, InternationalisedNamesAreRefusedAsNeedingMapping) {
    // One name as raw UTF-8, as an "xn--" label and percent-escaped. The raw literal is split so
    // that the c of "cher" is not taken as a hex digit.
    for (const char* input : {"https://b\xC3\xBC" "cher.test/", "https://xn--bcher-kva.test/", "https://b%C3%BCcher.test/"}) {
        UrlFailure failure;
        EXPECT_FALSE(parse_url(input, nullptr, &failure)) << input;
        EXPECT_EQ(failure.error, UrlError::needs_idna) << input;
    }
    // A percent escape that decodes to no UTF-8 is plainly invalid.
    UrlFailure failure;
    EXPECT_FALSE(parse_url("https://a%FF.test/", nullptr, &failure));
    EXPECT_EQ(failure.error, UrlError::invalid);
    // Input that is not UTF-8 is refused even when the bad byte lies in the path.
    EXPECT_FALSE(parse_url("https://example.test/\xFF"));
}

TEST(UrlPaths, DotSegmentsAndEncodingFollowTheStandard) {
    // Escaped dots count as dots, so %2e%2E removes the a before it. An apostrophe in a query is
    // escaped under https but kept under nolt, because the standard uses a wider query set for
    // special schemes.
    const HostCase cases[] = {
        {"https://h.test/a/./b/../c", "https://h.test/a/c"},
        {"https://h.test/a/%2e%2E/c", "https://h.test/c"},
        {"https://h.test/a\\b", "https://h.test/a/b"},
        {"https://h.test/a b?c d#e f", "https://h.test/a%20b?c%20d#e%20f"},
        {"https://h.test/x+y%2By", "https://h.test/x+y%2By"},
        {"https://h.test/q?'", "https://h.test/q?%27"},
        {"nolt://h/q?'", "nolt://h/q?'"},
        {"file:///C|/x", "file:///C:/x"},
        {"mailto:a@b.test", "mailto:a@b.test"},
    };
    for (const auto& c : cases) {
        const auto url = parse_url(c.input);
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->href(), c.href) << c.input;
    }
}

TEST(UrlEncoding, SetsAndFormEncoding) {
    // Within one segment a slash must become %2F, since a bare one would start a new segment; the
    // path set leaves it alone.
    EXPECT_EQ(percent_encode("a b/c%d+e", PercentEncodeSet::path_segment), "a%20b%2Fc%25d+e");
    EXPECT_EQ(percent_encode("a b/c", PercentEncodeSet::path), "a%20b/c");
    // Form encoding writes a space as + and escapes ~, but leaves * as it is.
    EXPECT_EQ(form_encode("[\"project_type:mod\"] ż~*"), "%5B%22project_type%3Amod%22%5D+%C5%BC%7E*");
    // %2g and a final % are not complete escapes, so they pass through unchanged.
    EXPECT_EQ(percent_decode("a%2Bb%2g%"), "a+b%2g%");
}

}  // namespace
}  // namespace nolt
