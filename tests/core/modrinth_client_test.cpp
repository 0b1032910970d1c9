/*
 * Checks the HTTP settings used for the Modrinth API and how a client built from them treats
 * redirects and slow bodies, with a FakeWorld answering for the API host.
 */
#include "core/modrinth_client.hpp"

#include "fakeworld/fake_world.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace nolt {
namespace {

using fakeworld::FakeWorld;
using fakeworld::Fault;
using namespace std::chrono_literals;

class ModrinthClient : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = settings();
        world_.use_for_transport();
        // Read after the world takes over the transport, so routes and URLs use the host name then
        // in force.
        api_ = settings().modrinth_api_host;
    }
    void TearDown() override { replace_settings(saved_); }

    FakeWorld world_;
    Settings saved_;
    std::string api_;
};

TEST_F(ModrinthClient, UsesThePartsSettings) {
    const http::ClientConfig config = modrinth_client_config();
    EXPECT_EQ(config.user_agent, "NOLT-Client/1.0.0");
    EXPECT_EQ(config.connect_timeout, 12s);
    EXPECT_EQ(config.total_timeout, 90s);
    EXPECT_EQ(config.stall_timeout, 0ms);
    EXPECT_TRUE(config.proxy_from_environment);
    // No judge is set, so there is no rule that could approve a redirect target; the next test
    // shows the 302 being handed back.
    EXPECT_FALSE(config.judge_redirect);
}

TEST_F(ModrinthClient, SendsItsUserAgentAndHandsRedirectsBack) {
    world_.serve(api_, "/v2/project/AABBCCDD", "{}", "application/json");
    Fault redirect;
    redirect.kind = Fault::Kind::redirect;
    redirect.status = 302;
    redirect.location = "https://evil.test/elsewhere";
    // The fault takes precedence over the document served at the same path. Clearing it below
    // uncovers that document, so the same client then gets 200 and "{}".
    world_.set_fault(api_, "/v2/project/AABBCCDD", redirect);
    auto client = modrinth_http_client();
    ASSERT_TRUE(client) << client.error();
    auto response = client->get("https://" + api_ + "/v2/project/AABBCCDD");
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status(), 302);
    EXPECT_EQ(response->header("Location"), "https://evil.test/elsewhere");
    const auto requests = world_.requests();
    ASSERT_EQ(requests.size(), 1u) << "the redirect must not be followed";
    EXPECT_EQ(requests[0].headers.at("user-agent"), "NOLT-Client/1.0.0");

    world_.clear_faults();
    auto ok = client->get("https://" + api_ + "/v2/project/AABBCCDD");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status(), 200);
    EXPECT_EQ(ok->read_all(1024, "too large"), "{}");
}

// The whole-request limit ends a body that keeps trickling in, which a stall
// limit never would. The Part's 90 s is shortened here; the client is built the
// same way from the same configuration.
TEST_F(ModrinthClient, TotalTimeOutEndsABodyThatStillArrives) {
    world_.route(api_, "GET", "/v2/search", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 200) {  // about 10 s: far beyond the test's limit
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(50ms);
            // One byte per 50 ms: about 30 bytes by the 1.5 s limit, and 200 only after 10 s.
            return sink.write("x", 1);
        });
    });
    http::ClientConfig config = modrinth_client_config();
    config.total_timeout = 1500ms;
    auto client = http::Client::create(config);
    ASSERT_TRUE(client);
    const auto started = std::chrono::steady_clock::now();
    auto response = client->get("https://" + api_ + "/v2/search");
    // The headers have to arrive within the limit, so that the time-out strikes while the body is
    // read.
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status(), 200);
    auto body = response->read_all(1 << 20, "too large");
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(body) << "the body must not complete";
    EXPECT_NE(body.error().find("timed out"), std::string::npos) << body.error();
    EXPECT_GT(response->received(), 5u) << "data was still arriving";
    // 6 s lies between the limit of 1.5 s and the 10 s the body would need, which leaves a slow
    // machine some room and still shows that the read was cut short.
    EXPECT_LT(elapsed, 6s);
}

}  // namespace
}  // namespace nolt
