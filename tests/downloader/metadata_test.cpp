/*
 * Runs the metadata download helpers against a fake host and the JSON field readers against small
 * literals, checking the Polish error texts word for word. The MetadataTest cases share one
 * fixture: it builds a client, the test registers a body or a fault under a path, then fetches
 * that path. The MetadataFields cases need neither the world nor a client.
 */
#include "downloader/flags.hpp"
#include "downloader/metadata.hpp"
#include "fakeworld/fake_world.hpp"

#include <gtest/gtest.h>

namespace nolt::downloader {
namespace {

using fakeworld::Fault;
using fakeworld::FakeWorld;

const char* kHost = "piston-meta.mojang.com";

// The cancel flag outlives a single test, so it is cleared both before and after each one;
// otherwise the case that sets it would cancel requests in later tests.
class MetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.use_for_transport();
        vanilla_cancel_flag().store(false);
        auto client = build_download_client();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can
        // dereference client_ without checking it.
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));
    }
    void TearDown() override { vanilla_cancel_flag().store(false); }

    std::string url(const std::string& path) const { return std::string("https://") + kHost + path; }

    FakeWorld world_;
    std::optional<http::Client> client_;
};

// A body of exactly kMetadataCap bytes passes and one byte more fails. The limit gives the same
// error whether the excess arrives in chunks or is announced by a length.
TEST_F(MetadataTest, BodyCapIsInclusive) {
    world_.serve(kHost, "/exact", std::string(kMetadataCap, 'x'));
    auto exact = fetch_metadata_capped(*client_, url("/exact"));
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_EQ(exact->size(), kMetadataCap);

    world_.set_fault(kHost, "/over", Fault::of(Fault::Kind::over_cap_chunked, kMetadataCap + 1));
    auto over = fetch_metadata_capped(*client_, url("/over"));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "Metadane przekraczają limit rozmiaru.");

    world_.set_fault(kHost, "/announced", Fault::of(Fault::Kind::over_cap_with_length, 9'000'000));
    auto announced = fetch_metadata_capped(*client_, url("/announced"));
    ASSERT_FALSE(announced);
    EXPECT_EQ(announced.error(), "Metadane przekraczają limit rozmiaru.");
}

TEST_F(MetadataTest, RedirectIsAFailureNotFollowed) {
    world_.serve(kHost, "/target", "{}");
    Fault redirect = Fault::of(Fault::Kind::redirect);
    redirect.status = 302;
    redirect.location = url("/target");
    world_.set_fault(kHost, "/moved", redirect);
    auto body = fetch_metadata_capped(*client_, url("/moved"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), "Serwer Mojang zwrócił HTTP 302.");
    // No request for the target shows the redirect was not followed, and a single one for /moved
    // shows it was not retried either.
    EXPECT_EQ(world_.count_requests(kHost, "/target"), 0u);
    EXPECT_EQ(world_.count_requests(kHost, "/moved"), 1u);
}

TEST_F(MetadataTest, CancelFlagStopsBeforeTheNetwork) {
    // The document is available, so the refusal can only come from the flag.
    world_.serve(kHost, "/doc", "{}");
    vanilla_cancel_flag().store(true);
    auto response = mojang_get(*client_, url("/doc"));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "Pobieranie anulowane.");
    EXPECT_TRUE(world_.requests().empty());
}

TEST_F(MetadataTest, VerifiedMetadataChecksSizeAndSha1) {
    // SHA-1 of "{}".
    const std::string sha1 = "bf21a9e8fbc5a3846fb05b4fa0859e0917b2202f";
    world_.serve(kHost, "/doc", "{}");
    // Without an expected size only the hash is checked. The body "{}" is two bytes long, so 2
    // matches below and 3 does not.
    EXPECT_TRUE(fetch_verified_metadata(*client_, url("/doc"), sha1, std::nullopt));
    EXPECT_TRUE(fetch_verified_metadata(*client_, url("/doc"), sha1, 2));
    // Each pair breaks one check: the right hash with a wrong size, then a wrong hash with no
    // size. Both end in the same error.
    for (auto [expected_sha1, size] : {std::pair{sha1, std::optional<std::uint64_t>(3)},
                                       std::pair{std::string(40, '0'), std::optional<std::uint64_t>()}}) {
        auto body = fetch_verified_metadata(*client_, url("/doc"), expected_sha1, size);
        ASSERT_FALSE(body);
        EXPECT_EQ(body.error(), "Metadane nie zgadzają się z sumą lub rozmiarem Mojang.");
    }
}

// Sizes run from 0 to 268435456 (256 MiB) inclusive and must be JSON integers: 1.0 is refused
// although its value is whole. A document that is not an object gives the same error.
TEST(MetadataFields, SizeField) {
    struct Case {
        const char* json;
        bool ok;
    };
    for (const Case& c : {Case{R"({"size":0})", true}, Case{R"({"size":268435456})", true},
                          Case{R"({"size":268435457})", false}, Case{R"({"size":-1})", false},
                          Case{R"({"size":1.5})", false}, Case{R"({"size":1.0})", false},
                          Case{R"({"size":"1"})", false}, Case{R"({})", false}, Case{R"([1])", false}}) {
        auto size = read_size_field(nlohmann::json::parse(c.json));
        EXPECT_EQ(size.has_value(), c.ok) << c.json;
        if (!c.ok) {
            EXPECT_EQ(size.error(), "Nieprawidłowy rozmiar pliku.") << c.json;
        }
    }
}

// A hash is 40 lowercase hex digits. A present but wrong value, even a number, is an invalid sum,
// while an absent key or a null document is reported as a missing field. Text fields differ: a
// value of the wrong type also counts as missing.
TEST(MetadataFields, Sha1AndTextFields) {
    const std::string lower(40, 'a');
    EXPECT_EQ(read_sha1_field({{"sha1", lower}}, "sha1"), lower);
    auto upper = read_sha1_field({{"sha1", std::string(40, 'A')}}, "sha1");
    ASSERT_FALSE(upper);
    EXPECT_EQ(upper.error(), "Nieprawidłowa suma SHA-1.");
    EXPECT_EQ(read_sha1_field({{"hash", 5}}, "hash").error(), "Nieprawidłowa suma SHA-1.");
    EXPECT_EQ(read_sha1_field({{"sha1", std::string(39, 'a')}}, "sha1").error(), "Nieprawidłowa suma SHA-1.");
    EXPECT_EQ(read_sha1_field(nlohmann::json::object(), "sha1").error(), "Brakuje pola sha1 w metadanych.");
    EXPECT_EQ(read_sha1_field(nullptr, "hash").error(), "Brakuje pola hash w metadanych.");
    EXPECT_EQ(read_text_field({{"id", 1}}, "id").error(), "Brakuje pola id w metadanych.");
    EXPECT_EQ(read_text_field({{"id", "x"}}, "id"), "x");
}

TEST(MetadataFields, ParseErrorsNameLineAndColumn) {
    auto value = parse_json_value("{\n  \"a\": ]");
    ASSERT_FALSE(value);
    // The stray bracket follows two spaces, the quoted key, a colon and a space, which puts it in
    // column 8 of the second line.
    EXPECT_TRUE(value.error().ends_with(" at line 2 column 8")) << value.error();
}

}  // namespace
}  // namespace nolt::downloader
