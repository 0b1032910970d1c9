#include "app/csp.hpp"
#include "app/page_files.hpp"
#include "core/digest.hpp"
#include "support/temp_folder.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace nolt::app {
namespace {

std::vector<unsigned char> brotli(const std::string& bytes) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                      reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()));
    out.resize(size);
    return out;
}

const std::string kIndex = "<!doctype html><title>NOLT Client</title><div id=root></div>";
const std::string kScript = "console.log('page');";
const std::string kVideo = std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(3000, '\x7f');

// A small page table: a start page, a nested page, a script and a video.
class PageTableTest : public ::testing::Test {
protected:
    PageTableTest()
        : index_(brotli(kIndex)), guide_(brotli("<p>guide</p>")), script_(brotli(kScript)), video_(brotli(kVideo)),
          files_{{
              {"/assets/index-AbCd1234.js", "text/javascript", script_, kScript.size()},
              {"/assets/nolt-panorama-XyZ98765.mp4", "video/mp4", video_, kVideo.size()},
              {"/docs/guide/index.html", "text/html", guide_, 12},
              {"/index.html", "text/html", index_, kIndex.size()},
          }},
          page_sources_{{{"/index.html", {}}, {"/docs/guide/index.html", guide_sources_}}},
          table_{files_, global_sources_, page_sources_} {}

    PageResponse serve(std::string_view path, std::string_view origin = "nolt://localhost") {
        return serve_page_request(table_, policy_, path, origin);
    }

    static std::map<std::string, std::string> headers_of(const PageResponse& response) {
        return {response.headers.begin(), response.headers.end()};
    }

    std::vector<unsigned char> index_, guide_, script_, video_;
    std::array<EmbeddedFile, 4> files_;
    std::array<std::string_view, 1> global_sources_{"'sha256-scripthash'"};
    std::array<std::string_view, 1> guide_sources_{"'sha256-guidehash'"};
    std::array<PageHashSources, 2> page_sources_;
    PageTable table_;
    Policy policy_{{"default-src", "'self'"}, {"script-src", "'self'"}};
};

TEST_F(PageTableTest, ResolvesRequestPathsWithTheIndexFallback) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index.html?lang=pl#top", "/index.html"},
        {"/index", "/index.html"},
        {"/docs/guide", "/docs/guide/index.html"},
        {"/docs/guide/", "/docs/guide/index.html"},
        {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js"},
        {"/assets/index-AbCd1234.js?v=2", "/assets/index-AbCd1234.js"},
        {"/assets/index%2DAbCd1234.js", "/assets/index-AbCd1234.js"},
        {"/assets/missing.js", "/index.html"},
        {"/a/b/c/d/e", "/index.html"},
        {"/%ff%fe", "/index.html"},
        {"/%zz", "/index.html"},
        {"//index.html", "/index.html"},
        {"/../index.html", "/index.html"},
    };
    for (const auto& [request, expected] : cases) EXPECT_EQ(resolve_page_path(table_, request), expected) << request;
}

TEST_F(PageTableTest, StartPageCarriesThePolicyWithTheScriptHash) {
    for (std::string_view request : {"/", "", "/index.html?x=1#y", "/no/such/page"}) {
        const PageResponse response = serve(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, kIndex);
        auto headers = headers_of(response);
        EXPECT_EQ(headers["Content-Type"], "text/html");
        EXPECT_EQ(headers["Access-Control-Allow-Origin"], "nolt://localhost");
        EXPECT_EQ(headers["Content-Security-Policy"], "default-src 'self'; script-src 'self' 'sha256-scripthash'")
            << request;
    }
}

TEST_F(PageTableTest, OtherFilesComeWholeWithoutAPolicy) {
    const PageResponse script = serve("/assets/index-AbCd1234.js");
    EXPECT_EQ(script.body, kScript);
    EXPECT_EQ(headers_of(script)["Content-Type"], "text/javascript");
    EXPECT_FALSE(headers_of(script).contains("Content-Security-Policy"));

    const PageResponse video = serve("/assets/nolt-panorama-XyZ98765.mp4");
    EXPECT_EQ(video.body, kVideo);  // byte for byte, never a range
    EXPECT_FALSE(headers_of(video).contains("Content-Security-Policy"));
}

TEST_F(PageTableTest, AllowedOriginIsTheRequestingOne) {
    EXPECT_EQ(headers_of(serve("/", "http://127.0.0.1:9000"))["Access-Control-Allow-Origin"], "http://127.0.0.1:9000");
    EXPECT_FALSE(headers_of(serve("/", "")).contains("Access-Control-Allow-Origin"));
}

TEST_F(PageTableTest, HashSourcesAreTheGlobalOnesThenThePagesOwn) {
    EXPECT_EQ(page_hash_sources(table_, "/index.html"), std::vector<std::string>{"'sha256-scripthash'"});
    EXPECT_EQ(page_hash_sources(table_, "/docs/guide/index.html"),
              (std::vector<std::string>{"'sha256-scripthash'", "'sha256-guidehash'"}));
    EXPECT_EQ(headers_of(serve("/docs/guide"))["Content-Security-Policy"],
              "default-src 'self'; script-src 'self' 'sha256-scripthash' 'sha256-guidehash'");
}

TEST_F(PageTableTest, DamagedFileIsAnErrorNotGarbage) {
    const std::vector<unsigned char> junk = {1, 2, 3, 4};
    const EmbeddedFile damaged{"/index.html", "text/html", junk, 40};
    EXPECT_FALSE(decompress_page_file(damaged).has_value());
    const EmbeddedFile wrong_size{"/index.html", "text/html", index_, kIndex.size() + 1};
    EXPECT_FALSE(decompress_page_file(wrong_size).has_value());
}

using nolt::testing::read_file;

std::string sha256_base64(const std::string& bytes) {
    Digest digest(DigestKind::sha256);
    digest.update(bytes);
    const std::string value = digest.finish();
    unsigned char text[64] = {};
    EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    return reinterpret_cast<const char*>(text);
}

// The table the build embedded holds the page folder's files byte for byte,
// and its one hash source is that of the script index.html loads.
TEST(EmbeddedPageTable, HoldsThePageBuildByteForByte) {
    const std::filesystem::path page_dir = NOLT_EMBEDDED_PAGE_DIR;
    const PageTable& table = embedded_page_table();
    std::size_t on_disk = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(page_dir)) {
        if (!entry.is_regular_file()) continue;
        ++on_disk;
        const std::string path = "/" + std::filesystem::relative(entry.path(), page_dir).generic_string();
        const auto bytes = find_page_file(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_EQ(*bytes, read_file(entry.path())) << path;
    }
    EXPECT_EQ(table.files.size(), on_disk);
    EXPECT_TRUE(std::is_sorted(table.files.begin(), table.files.end(),
                               [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }));

    const std::string index = *find_page_file("/index.html");
    const std::size_t src = index.find("src=\"", index.find("type=\"module\""));
    ASSERT_NE(src, std::string::npos);
    const std::string script_path = index.substr(src + 5, index.find('"', src + 5) - src - 5);
    ASSERT_EQ(table.global_hash_sources.size(), 1u);
    const std::string hash(table.global_hash_sources[0]);
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_EQ(hash, "'sha256-" + sha256_base64(*find_page_file(script_path)) + "'");
    EXPECT_EQ(page_hash_sources(table, "/index.html"), std::vector<std::string>{hash});
}

TEST(EmbeddedPageTable, ServesTheStartPageWithTheReleasePolicy) {
    const PageResponse response = serve_embedded_page("/", "nolt://localhost");
    EXPECT_EQ(response.path, "/index.html");
    std::map<std::string, std::string> headers(response.headers.begin(), response.headers.end());
    EXPECT_EQ(headers["Content-Type"], "text/html; charset=utf-8");
    EXPECT_NE(headers["Content-Security-Policy"].find("script-src 'self' 'sha256-"), std::string::npos);
    EXPECT_NE(headers["Content-Security-Policy"].find("frame-ancestors 'none'"), std::string::npos);
}

}  // namespace
}  // namespace nolt::app
