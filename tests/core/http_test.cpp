/*
 * Drives the HTTP client with requests to made-up .test hosts that a FakeWorld answers. The
 * fixture points the transport at that world, and a test adds routes or faults before it sends. A
 * failure can show at two stages: get or send returns an error when no acceptable answer arrives,
 * while trouble in the body comes later, from read or read_all. The world's request log tells
 * whether a host was contacted at all.
 */
#include "core/http.hpp"

#include "core/digest.hpp"
#include "fakeworld/fake_world.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace nolt::http {
namespace {

using fakeworld::Fault;
using fakeworld::FakeWorld;

// Streams a body through the pull reader in pieces of at most `piece_bytes`,
// hashing as it goes.
Result<std::string> sha1_of_body(Response& response, std::uint64_t cap, std::size_t piece_bytes = 64 * 1024) {
    Digest digest(DigestKind::sha1);
    std::vector<char> piece(piece_bytes);
    std::uint64_t total = 0;
    for (;;) {
        auto n = response.read(piece);
        if (!n) return fail(n.error());
        if (*n == 0) break;
        total += *n;
        // The sum is checked before the piece is hashed, and the cap itself is allowed. With a cap
        // of 10, pieces of 6 and 4 pass, while 6 and 5 fail at 11.
        if (total > cap) return fail("too large");
        digest.update({piece.data(), *n});
    }
    return digest.finish_hex();
}

// Fills n bytes from a linear congruential generator with a fixed seed, taking the top eight bits
// of each 32-bit state. Unsigned arithmetic wraps by definition, so the same n gives the same
// bytes on each run, and lost, repeated or shifted pieces of a body should change its hash.
std::string pattern_bytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before use_for_transport, so that TearDown brings back the settings as they stood
        // before the world was put in place.
        saved_ = settings();
        world_.use_for_transport();
        // 3 MiB plus 17 bytes is 48 full pieces of 64 KiB and a tail of 17, so the body cannot end
        // on a full piece of that size.
        body_ = pattern_bytes(3 * 1024 * 1024 + 17);
        world_.serve("files.test", "/blob", body_);
    }
    void TearDown() override { replace_settings(saved_); }

    // Tests often call get on the returned temporary, which is destroyed at the end of that
    // statement. The Response is read afterwards and so has to work without the Client object that
    // made it.
    Client client(ClientConfig config = {}) {
        auto c = Client::create(std::move(config));
        EXPECT_TRUE(c.has_value());
        return std::move(*c);
    }

    Settings saved_;
    FakeWorld world_;
    std::string body_;
};

TEST_F(HttpTest, GoodBodyArrivesWholeWithItsSha1) {
    // Pieces that leave part of what is held unread, so held bytes are moved
    // while more arrive.
    for (const std::size_t piece : {64 * 1024, 1000, 4093}) {
        auto response = client().get("https://files.test/blob");
        ASSERT_TRUE(response.has_value()) << response.error();
        EXPECT_EQ(response->status(), 200);
        EXPECT_EQ(response->announced_length(), body_.size());
        auto digest = sha1_of_body(*response, body_.size(), piece);
        ASSERT_TRUE(digest.has_value()) << digest.error();
        EXPECT_EQ(*digest, sha1_hex(body_)) << piece;
        EXPECT_EQ(response->received(), body_.size());
    }
}

TEST_F(HttpTest, EmptyBodyEndsAtOnce) {
    world_.serve("files.test", "/empty", "");
    auto response = client().get("https://files.test/empty");
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->announced_length(), 0u);
    auto body = response->read_all(10, "too large");
    ASSERT_TRUE(body.has_value()) << body.error();
    EXPECT_TRUE(body->empty());
}

TEST_F(HttpTest, SendsTheConfiguredUserAgent) {
    auto response = client().get("https://files.test/blob");
    ASSERT_TRUE(response.has_value());
    auto recorded = world_.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].headers["user-agent"], "NOLT-Client/1.0.0");
    EXPECT_EQ(recorded[0].host, "files.test");
    // No accept-encoding goes out, so the server is not invited to compress, and lengths and
    // hashes refer to the bytes it served.
    EXPECT_EQ(recorded[0].headers.count("accept-encoding"), 0u);
}

TEST_F(HttpTest, StatusIsKnownBeforeAnyBodyByte) {
    world_.set_fault("files.test", "/blob", Fault::answer_status(503));
    auto response = client().get("https://files.test/blob");
    // A 503 is still an answer: get succeeds, success() is false, and the body stays readable,
    // here the text "fault" sent by the fault.
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status(), 503);
    EXPECT_FALSE(response->success());
    auto body = response->read_all(100, "too large");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, "fault");
}

TEST_F(HttpTest, UntrustworthyAnnouncedLengthsAreRefused) {
    const std::vector<std::vector<std::string>> lengths = {
        {"18446744073709551621"},  // wraps to 5 when read without an overflow check
        {"5", "6"},
    };
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::string path = "/length-" + std::to_string(i);
        // The handler keeps its own copy of the values, since it runs later, when the request
        // arrives. The headers are a multimap, so emplace adds a second Content-Length line for
        // {"5", "6"} instead of replacing the first.
        world_.route("files.test", "GET", path, [announced = lengths[i]](const httplib::Request&, httplib::Response& res) {
            for (const auto& value : announced) res.headers.emplace("Content-Length", value);
            res.body = "hello";
        });
        auto response = client().get("https://files.test" + path);
        ASSERT_FALSE(response.has_value()) << path;
        EXPECT_EQ(response.error(), "HTTP: odrzucono odpowiedź z nieprawidłową długością (Content-Length).");
    }
}

// The fake world's routing, which every service test builds on.
TEST_F(HttpTest, FakeWorldRoutesByHostMethodAndLongestMatch) {
    auto text = [](std::string body) {
        return [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); };
    };
    world_.route_prefix("Files.Test", "GET", "/a/", text("prefix a"));
    world_.route_prefix("files.test", "GET", "/a/b/", text("prefix a/b"));
    world_.route("files.test", "GET", "/a/b/c", text("exact"));
    world_.route("files.test", "POST", "/a/b/c", text("posted"));
    world_.route("other.test", "GET", "/a/x", text("other host"));
    world_.route("files.test", "GET", "/again", text("first"));
    world_.route("files.test", "GET", "/again", text("second"));
    // An exact path beats a prefix, and the longer prefix beats the shorter: /a/b/cd matches both
    // /a/ and /a/b/ and gets the latter. The query takes no part in matching, /a does not fall
    // under /a/, and a second route for the same host, method and path replaces the first.
    const struct {
        const char* url;
        int status;
        const char* body;
    } cases[] = {
        {"https://files.test/a/b/c", 200, "exact"},
        {"https://files.test/a/b/c?q=1", 200, "exact"},
        {"https://files.test/a/b/cd", 200, "prefix a/b"},
        {"https://files.test/a/b/", 200, "prefix a/b"},
        {"https://files.test/a/x", 200, "prefix a"},
        {"https://files.test/a", 404, "not found"},
        {"https://other.test/a/x", 200, "other host"},
        {"https://other.test/a/y", 404, "not found"},
        {"https://files.test/again", 200, "second"},
    };
    for (const auto& c : cases) {
        auto response = client().get(c.url);
        ASSERT_TRUE(response.has_value()) << c.url << ": " << response.error();
        EXPECT_EQ(response->status(), c.status) << c.url;
        auto body = response->read_all(100, "too large");
        ASSERT_TRUE(body.has_value()) << c.url;
        EXPECT_EQ(*body, c.body) << c.url;
    }
    // Two table rows reach this path, one of them with ?q=1. Counting ignores the case of the host
    // and works on the path without its query, so asking for the path with a query finds none.
    EXPECT_EQ(world_.count_requests("FILES.test", "/a/b/c"), 2u);
    EXPECT_EQ(world_.count_requests("files.test", "/a/b/c?q=1"), 0u);
    world_.clear_requests();
    EXPECT_EQ(world_.count_requests("files.test", "/a/b/c"), 0u);
}

struct CapCase {
    const char* name;
    Fault::Kind kind;
};

class HttpCapTest : public HttpTest, public ::testing::WithParamInterface<CapCase> {};

// The fault sends 1 MiB plus one byte against a cap of 1 MiB. The chunked form carries no
// Content-Length, so the excess can be noticed only by counting what arrives. In both forms the
// caller's own message is the error and no shortened body is returned.
TEST_P(HttpCapTest, OverCapIsAnErrorNeverATruncation) {
    world_.set_fault("files.test", "/blob", Fault::of(GetParam().kind, 1024 * 1024 + 1));
    auto response = client().get("https://files.test/blob");
    ASSERT_TRUE(response.has_value()) << response.error();
    auto body = response->read_all(1024 * 1024, "Odpowiedź jest zbyt duża.");
    ASSERT_FALSE(body.has_value());
    EXPECT_EQ(body.error(), "Odpowiedź jest zbyt duża.");
}

INSTANTIATE_TEST_SUITE_P(Bodies, HttpCapTest,
                         ::testing::Values(CapCase{"WithLength", Fault::Kind::over_cap_with_length},
                                           CapCase{"Chunked", Fault::Kind::over_cap_chunked}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(HttpTest, ExactlyAtCapIsAccepted) {
    // 1000 bytes against a cap of 1000: the cap is the largest size accepted, not the first one
    // refused.
    world_.set_fault("files.test", "/blob", Fault::of(Fault::Kind::over_cap_chunked, 1000));
    auto response = client().get("https://files.test/blob");
    ASSERT_TRUE(response.has_value());
    auto body = response->read_all(1000, "too large");
    ASSERT_TRUE(body.has_value()) << body.error();
    EXPECT_EQ(body->size(), 1000u);
}

TEST_F(HttpTest, DroppedConnectionIsAnError) {
    world_.set_fault("files.test", "/blob", Fault::of(Fault::Kind::drop));
    auto response = client().get("https://files.test/blob");
    ASSERT_TRUE(response.has_value()) << response.error();
    // The headers came through, so get succeeded; the cut shows while the body is read. Returning
    // the bytes received so far would pass off a partial body as complete.
    auto body = response->read_all(body_.size(), "too large");
    EXPECT_FALSE(body.has_value());
}

TEST_F(HttpTest, StalledBodyEndsWithAStallError) {
    world_.set_fault("files.test", "/blob", Fault::of(Fault::Kind::stall));
    ClientConfig config;
    config.stall_timeout = std::chrono::milliseconds(300);
    auto response = client(config).get("https://files.test/blob");
    ASSERT_TRUE(response.has_value()) << response.error();
    auto body = response->read_all(body_.size(), "too large");
    ASSERT_FALSE(body.has_value());
    EXPECT_NE(body.error().find("no data received"), std::string::npos) << body.error();
    world_.release_stalls();
}

TEST_F(HttpTest, CancelIsSeenDuringAStall) {
    world_.set_fault("files.test", "/blob", Fault::of(Fault::Kind::stall));
    // Declared before the response, hence destroyed after it: get receives only the address, and
    // the flag is still consulted while the body is read.
    std::atomic<bool> cancel{false};
    ClientConfig config;
    config.stall_timeout = std::chrono::seconds(60);  // a stall error would not say "Anulowano."
    auto response = client(config).get("https://files.test/blob", &cancel);
    ASSERT_TRUE(response.has_value());
    // The server sends half the body, then nothing more.
    std::string buffer(64 * 1024, '\0');
    while (response->received() < body_.size() / 2) ASSERT_TRUE(response->read(buffer));
    // About half the body has been taken and the rest will not come, so read_all has to wait. The
    // flag is set from another thread, since this one is busy in that call.
    std::thread canceller([&] { cancel = true; });
    auto body = response->read_all(body_.size(), "too large");
    // Joined before the assertions, because a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the process.
    canceller.join();
    ASSERT_FALSE(body.has_value());
    EXPECT_EQ(body.error(), "Anulowano.");
    world_.release_stalls();
}

TEST_F(HttpTest, TotalTimeOutEndsARequestWhoseDataStillFlows) {
    world_.route("files.test", "GET", "/drip", [](const httplib::Request&, httplib::Response& res) {
        // Ten bytes every 50 ms with no call to done: the pauses are far shorter than the stall
        // limit of 5 s, and in 1.5 s about 300 bytes can arrive, nowhere near the 1 MiB cap.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write("0123456789", 10);
        });
    });
    ClientConfig config;
    config.total_timeout = std::chrono::milliseconds(1500);
    config.stall_timeout = std::chrono::milliseconds(5000);
    // The body never ends and never stalls, so only the total limit can end
    // the request. On a loaded machine the handshake alone may use the whole
    // budget: then it ends before the answer, with the same limit's text.
    auto response = client(config).get("https://files.test/drip");
    if (!response) {
        EXPECT_NE(response.error().find("timed out"), std::string::npos) << response.error();
        return;
    }
    auto body = response->read_all(1 << 20, "too large");
    ASSERT_FALSE(body.has_value());
    EXPECT_GT(response->received(), 0u);
}

TEST_F(HttpTest, RedirectIsHandedBackByDefault) {
    world_.set_fault("files.test", "/blob", Fault::redirect_to("https://other.test/x"));
    auto response = client().get("https://files.test/blob");
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status(), 302);
    EXPECT_EQ(response->header("location"), "https://other.test/x");
    EXPECT_EQ(world_.count_requests("other.test", "/x"), 0u);
}

TEST_F(HttpTest, AllowedHopIsFollowedAfterItsJudgement) {
    world_.set_fault("files.test", "/start", Fault::redirect_to("https://assets.test/blob"));
    world_.serve("assets.test", "/blob", body_);
    std::vector<std::string> judged;
    ClientConfig config;
    config.max_redirects = 3;
    // Hops are numbered from 1 and the target is given as a full URL. An empty Result lets the hop
    // go ahead. judged is captured by reference and outlives the request.
    config.judge_redirect = [&](int hop, const std::string& target) -> Result<void> {
        judged.push_back(std::to_string(hop) + " " + target);
        return {};
    };
    auto response = client(config).get("https://files.test/start");
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->status(), 200);
    EXPECT_EQ(response->url(), "https://assets.test/blob");
    EXPECT_EQ(judged, std::vector<std::string>{"1 https://assets.test/blob"});
    auto digest = sha1_of_body(*response, body_.size());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, sha1_hex(body_));
}

TEST_F(HttpTest, RefusedHopIsAnError) {
    world_.set_fault("files.test", "/start", Fault::redirect_to("https://evil.test/blob"));
    ClientConfig config;
    config.max_redirects = 3;
    config.judge_redirect = [](int, const std::string&) -> Result<void> { return fail("Odrzucono przekierowanie."); };
    auto response = client(config).get("https://files.test/start");
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error(), "Odrzucono przekierowanie.");
    // The judge's own error became the result of get, and the empty log for this host shows that
    // the judgement came before the request.
    EXPECT_EQ(world_.count_requests("evil.test", "/blob"), 0u);
}

TEST_F(HttpTest, HopsBeyondTheLimitAreRefused) {
    // Builds the chain /r0 to /r4. With three redirects allowed, /r1, /r2 and /r3 are fetched; the
    // answer of /r3 points to /r4, a fourth hop, which is refused. The logged request for /r3
    // shows that the third hop was still followed.
    for (int i = 0; i < 4; ++i) {
        world_.set_fault("files.test", "/r" + std::to_string(i),
                         Fault::redirect_to("https://files.test/r" + std::to_string(i + 1)));
    }
    ClientConfig config;
    config.max_redirects = 3;
    config.judge_redirect = [](int, const std::string&) -> Result<void> { return {}; };
    config.too_many_redirects_message = "too many";
    auto response = client(config).get("https://files.test/r0");
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error(), "too many");
    EXPECT_EQ(world_.count_requests("files.test", "/r3"), 1u);
}

TEST_F(HttpTest, KeyExchangeGroupsAreTheConfiguredOnes) {
    for (const char* groups : {"", "X25519", "X25519:P-256:P-384:P-521", "P-256"}) {
        ClientConfig config;
        config.key_exchange_groups = groups;
        auto response = client(std::move(config)).get("https://files.test/blob");
        EXPECT_TRUE(response.has_value()) << groups << ": " << response.error();
    }
    ClientConfig unknown;
    // An unknown group name gets past Client::create, whose result client() checks, and fails when
    // the request is made.
    unknown.key_exchange_groups = "no-such-group";
    EXPECT_FALSE(client(std::move(unknown)).get("https://files.test/blob").has_value());
}

TEST_F(HttpTest, HttpsOnlyRefusesPlainHttp) {
    ClientConfig config;
    config.https_only = true;
    auto response = client(config).get("http://files.test/blob");
    EXPECT_FALSE(response.has_value());
}

TEST_F(HttpTest, ConnectTimeOutCoversAServerThatNeverAnswers) {
    // A listener that accepts but never speaks TLS: the handshake is part of connecting.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // addr leaves the port at zero, so the system picks a free one; getsockname then reads it back
    // for the rule below.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing calls accept: the kernel completes TCP connections for the backlog on its own, so
    // the client connects and then waits in vain for a TLS answer.
    ASSERT_EQ(::listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Works on a copy of the present settings, so the other changes made for the world stay in
    // force and only connect_to differs. TearDown restores the saved ones.
    Settings s = settings();
    s.connect_to = {":443:127.0.0.1:" + std::to_string(ntohs(addr.sin_port))};
    replace_settings(s);

    ClientConfig config;
    config.connect_timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    auto response = client(config).get("https://files.test/blob");
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(fd);
    ASSERT_FALSE(response.has_value());
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(HttpTest, ProxyFromTheEnvironmentIsUsedOnlyWhenConfigured) {
    ::setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
    ::setenv("https_proxy", "http://127.0.0.1:9", 1);
    ClientConfig with_proxy;
    ClientConfig without_proxy;
    without_proxy.proxy_from_environment = false;
    // Both requests are made before the variables are cleared, and they are cleared before the
    // assertions: a failed ASSERT returns at once and would leave the proxy set for later tests in
    // this process.
    auto through_proxy = client(with_proxy).get("https://files.test/blob");
    auto direct = client(without_proxy).get("https://files.test/blob");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("https_proxy");
    EXPECT_FALSE(through_proxy.has_value());
    ASSERT_TRUE(direct.has_value()) << direct.error();
    EXPECT_EQ(direct->status(), 200);
}

TEST_F(HttpTest, OneClientServesManyThreads) {
    auto shared = client();
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    const std::string expected = sha1_hex(body_);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                // Eight threads make five requests each through the one client, so 40 good digests
                // are expected. A failed request or a wrong hash is left out of the count and
                // shows as a lower number.
                auto response = shared.get("https://files.test/blob");
                if (!response) continue;
                auto digest = sha1_of_body(*response, body_.size());
                if (digest && *digest == expected) ++good;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 40);
}

TEST_F(HttpTest, PostSendsItsBodyAndHeaders) {
    world_.route("api.test", "POST", "/echo", [](const httplib::Request& req, httplib::Response& res) {
        // Joins the Content-Type it saw and the body with a bar, so one comparison proves that
        // both reached the server unchanged.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    Request request;
    request.method = "POST";
    request.url = "https://api.test/echo";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"a":1})";
    auto response = client().send(request);
    ASSERT_TRUE(response.has_value()) << response.error();
    auto body = response->read_all(1000, "too large");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, R"(application/json|{"a":1})");
}

}  // namespace
}  // namespace nolt::http
