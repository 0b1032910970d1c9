// A stand-in for the user's browser during sign-in tests. Started by the
// sign-in with the authorize address as its last argument, it returns at once
// (as a desktop opener does) and, in the background, fetches that address
// from the fake Microsoft host without following the redirect, then delivers
// the Location's query to 127.0.0.1:PORT with the Host header
// "localhost:PORT", as a real browser would. Before the real delivery it can
// send forged or malformed callbacks; every answer's status line goes to the
// log file, one "KIND STATUS-LINE" per line.
//
//   nolt-test-browser --settings FILE --log FILE [--forge KIND]... [--no-deliver] URL
#include "core/http.hpp"
#include "core/settings.hpp"
#include "core/url.hpp"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string settings_file;
    std::string log_file;
    std::vector<std::string> forged;
    bool deliver = true;
    std::string url;
};

// The first line the listener answers `request` with ("" when none).
std::string send_raw(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "";
    }
    std::string_view rest = request;
    while (!rest.empty()) {
        const auto sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    std::string answer;
    char piece[4096];
    for (;;) {
        const auto got = ::recv(fd, piece, sizeof piece, 0);
        if (got <= 0) break;
        answer.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

// A callback of the kind `kind`, made from the genuine query `query`.
std::string forged_request(const std::string& kind, const std::string& query, std::uint16_t port) {
    const std::string host = "Host: localhost:" + std::to_string(port) + "\r\n";
    const std::string line = "GET /?" + query + " HTTP/1.1\r\n";
    if (kind == "wrong-state") return "GET /?code=forged&state=" + std::string(43, 'A') + " HTTP/1.1\r\n" + host + "\r\n";
    if (kind == "doubled-host") return line + host + host + "\r\n";
    if (kind == "no-host") return line + "\r\n";
    if (kind == "ip-host") return line + "Host: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    if (kind == "post") return "POST /?" + query + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n";
    if (kind == "fragment") return "GET /?" + query + "#frag HTTP/1.1\r\n" + host + "\r\n";
    if (kind == "wrong-path") return "GET /callback?" + query + " HTTP/1.1\r\n" + host + "\r\n";
    if (kind == "over-long") return line + host + "X-Padding: " + std::string(17000, 'x') + "\r\n\r\n";
    if (kind == "invalid-utf8") return line + host + "X-Bytes: \xC3\x28\xFF\r\n\r\n";
    if (kind == "doubled-code") return "GET /?" + query + "&code=second HTTP/1.1\r\n" + host + "\r\n";
    return "";
}

int run(const Options& options) {
    std::ofstream log(options.log_file, std::ios::app);
    auto loaded = nolt::load_settings_file(options.settings_file);
    if (!loaded) {
        log << "error " << loaded.error() << "\n";
        return 1;
    }
    nolt::replace_settings(*loaded);
    auto client = nolt::http::Client::create({});
    auto answer = client ? client->get(options.url) : nolt::Result<nolt::http::Response>(nolt::fail("no client"));
    if (!answer) {
        log << "error " << answer.error() << "\n";
        return 1;
    }
    const auto location = answer->header("Location");
    log << "authorize HTTP " << answer->status() << std::endl;
    if (!options.deliver || !location) return 0;
    const auto target = nolt::parse_url(*location);
    if (!target || !target->port || !target->query) {
        log << "error bad Location " << *location << "\n";
        return 1;
    }
    const auto port = *target->port;
    for (const auto& kind : options.forged) log << kind << " " << send_raw(port, forged_request(kind, *target->query, port)) << std::endl;
    const std::string genuine = "GET /?" + *target->query + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                                "\r\nUser-Agent: test-browser\r\nAccept: text/html\r\n\r\n";
    log << "deliver " << send_raw(port, genuine) << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc) {
            options.settings_file = argv[++i];
        } else if (arg == "--log" && i + 1 < argc) {
            options.log_file = argv[++i];
        } else if (arg == "--forge" && i + 1 < argc) {
            options.forged.push_back(argv[++i]);
        } else if (arg == "--no-deliver") {
            options.deliver = false;
        } else {
            options.url = arg;
        }
    }
    // Return at once, as a desktop opener does; the browser works on its own.
    const pid_t child = ::fork();
    if (child != 0) return child < 0 ? 1 : 0;
    ::_exit(run(options));
}
