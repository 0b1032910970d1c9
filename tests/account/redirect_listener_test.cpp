#include "account/redirect_listener.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nolt::account {
namespace {

constexpr std::uint16_t kPort = 53682;
const std::string kState(43, 'S');

std::string request(const std::string& target, const std::string& headers = "Host: localhost:53682\r\n",
                    const std::string& line_start = "GET ", const std::string& version = " HTTP/1.1") {
    return line_start + target + version + "\r\n" + headers + "\r\n";
}

struct JudgeCase {
    const char* name;
    std::string received;
    RedirectKind kind;
    std::string code = "";
};

TEST(RedirectListener, JudgesTheCallbackStrictly) {
    const std::string good = "/?code=M.C5_abc-123&state=" + kState;
    const JudgeCase cases[] = {
        {"genuine", request(good), RedirectKind::code, "M.C5_abc-123"},
        {"other keys ignored, escapes decoded", request("/?session_state=x&code=a%2Fb%3D&state=" + kState + "&x=1"), RedirectKind::code, "a/b="},
        {"HTTP/1.0", request(good, "Host: localhost:53682\r\n", "GET ", " HTTP/1.0"), RedirectKind::code, "M.C5_abc-123"},
        {"host in capitals", request(good, "HOST:  LOCALHOST:53682 \r\n"), RedirectKind::code, "M.C5_abc-123"},
        {"bytes after the head", request(good) + "trailing body", RedirectKind::code, "M.C5_abc-123"},
        {"declined", request("/?error=access_denied&error_description=no&state=" + kState), RedirectKind::declined},
        {"declined with a code", request("/?error=access_denied&code=x&state=" + kState), RedirectKind::invalid},
        {"no code, no error", request("/?state=" + kState), RedirectKind::invalid},
        {"state twice", request(good + "&state=" + kState), RedirectKind::invalid},
        {"code twice", request(good + "&code=x"), RedirectKind::invalid},
        {"state one byte off", request("/?code=x&state=" + std::string(42, 'S') + "T"), RedirectKind::invalid},
        {"state too short", request("/?code=x&state=" + std::string(42, 'S')), RedirectKind::invalid},
        {"no state", request("/?code=x"), RedirectKind::invalid},
        {"host with the address", request(good, "Host: 127.0.0.1:53682\r\n"), RedirectKind::invalid},
        {"host with another port", request(good, "Host: localhost:53683\r\n"), RedirectKind::invalid},
        {"no host", request(good, ""), RedirectKind::invalid},
        {"host twice", request(good, "Host: localhost:53682\r\nhost: localhost:53682\r\n"), RedirectKind::invalid},
        {"space in the header name", request(good, "Host : localhost:53682\r\n"), RedirectKind::invalid},
        {"POST", request(good, "Host: localhost:53682\r\n", "POST "), RedirectKind::invalid},
        {"double space", request(good, "Host: localhost:53682\r\n", "GET  "), RedirectKind::invalid},
        {"HTTP/2", request(good, "Host: localhost:53682\r\n", "GET ", " HTTP/2"), RedirectKind::invalid},
        {"other path", request("/cb?code=x&state=" + kState), RedirectKind::invalid},
        {"no query", request("/"), RedirectKind::invalid},
        {"fragment", request(good + "#f"), RedirectKind::invalid},
        {"code with a space", request("/?code=a+b&state=" + kState), RedirectKind::invalid},
        {"code not ASCII", request("/?code=%C3%A9&state=" + kState), RedirectKind::invalid},
        {"empty code", request("/?code=&state=" + kState), RedirectKind::invalid},
        {"code of 8,192 bytes", request("/?code=" + std::string(8192, 'c') + "&state=" + kState), RedirectKind::code, std::string(8192, 'c')},
        {"code of 8,193 bytes", request("/?code=" + std::string(8193, 'c') + "&state=" + kState), RedirectKind::invalid},
        {"head not ended", "GET " + good + " HTTP/1.1\r\nHost: localhost:53682\r\n", RedirectKind::invalid},
        {"invalid UTF-8", request(good, "Host: localhost:53682\r\nX: \xff\r\n"), RedirectKind::invalid},
        {"over 16,384 bytes", request(good) + std::string(16384, 'x'), RedirectKind::invalid},
        {"empty", "", RedirectKind::invalid},
        {"empty head", "\r\n\r\n", RedirectKind::invalid},
    };
    for (const auto& c : cases) {
        const auto outcome = judge_redirect_request(c.received, kPort, kState);
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
    }
}

TEST(RedirectListener, ComparesWholeTextsAndReadsHostLines) {
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "abcd"));
    EXPECT_TRUE(constant_time_equal("", ""));
    EXPECT_EQ(host_header_values({"Host: a", "hOsT:b ", "X-Host: c", "Hostname: d", "no colon"}), (std::vector<std::string>{"a", "b"}));
}

TEST(RedirectListener, AnswersAreShortPlainTextPages) {
    EXPECT_EQ(redirect_answer(RedirectKind::invalid),
              "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 23\r\nCache-Control: no-store\r\n"
              "Referrer-Policy: no-referrer\r\nConnection: close\r\n\r\nInvalid local callback.");
    EXPECT_NE(redirect_answer(RedirectKind::code).find("200 OK"), std::string::npos);
    EXPECT_NE(redirect_answer(RedirectKind::declined).find("\r\n\r\nSign-in declined. Return to NOLT."), std::string::npos);
}

// Serves one request sent by `peer` over a socket pair; the answer the peer got.
std::pair<RedirectOutcome, std::string> serve(const std::function<void(int)>& peer) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::string answer;
    std::thread browser([&] {
        peer(fds[1]);
        char piece[512];
        for (ssize_t n; (n = ::recv(fds[1], piece, sizeof piece, 0)) > 0;) answer.append(piece, static_cast<std::size_t>(n));
    });
    const auto outcome = serve_redirect_request(fds[0], kPort, kState);
    ::close(fds[0]);
    browser.join();
    ::close(fds[1]);
    return {outcome, answer};
}

TEST(RedirectListener, ServesOneRequestInPiecesAndAnswersIt) {
    const auto text = request("/?code=abc&state=" + kState);
    const auto [outcome, answer] = serve([&](int fd) {
        // A browser that sends its request in small pieces.
        for (std::size_t i = 0; i < text.size(); i += 7) ::send(fd, text.data() + i, std::min<std::size_t>(7, text.size() - i), 0);
    });
    EXPECT_EQ(outcome.kind, RedirectKind::code);
    EXPECT_EQ(outcome.code, "abc");
    EXPECT_EQ(answer, redirect_answer(RedirectKind::code));
}

TEST(RedirectListener, APeerThatSendsNothingIsCutOffAndRefused) {
    const auto started = std::chrono::steady_clock::now();
    const auto [outcome, answer] = serve([](int) {});
    EXPECT_EQ(outcome.kind, RedirectKind::invalid);
    EXPECT_EQ(answer, redirect_answer(RedirectKind::invalid));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(RedirectListener, ListensOnLoopbackWithAFreshPort) {
    auto listener = LoopbackListener::open();
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_NE(listener->port(), 0);
    EXPECT_EQ(listener->accept_one().result, LoopbackListener::Accept::none_pending);
}

}  // namespace
}  // namespace nolt::account
