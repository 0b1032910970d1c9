// nolt-harness: the real core without a window.
//
// Standard input and output. One JSON request per line,
//   {"cmd": name, "args": {...}, "id": any}        ("args" and "id" optional)
// handed to handle_ipc_message exactly as the window shell hands a call from
// the program's own page in window "main", with this run's invoke key, so the
// key and permission checks apply. One JSON line per answer, {"ok": value} or
// {"err": "text"} (plus the request's "id"), in the order the answers arrive.
// Requests are read as the window reads its messages (app/command_envelope):
// at most 16 MiB and 64 levels deep; a line that is no such request, a blank
// one included, is answered with the envelope's error (with its "id" when it
// had one).
// At the end of standard input the harness waits for every answer and exits 0.
//
// At start, as the window does, it runs the one automatic restore of the
// remembered account session; it reads its first request only once that
// restore has ended, so no request meets it midway (the account status then
// tells its outcome).
//
// Options: --settings FILE (hosts, CA file, connect-to map, data folder),
// --data-dir DIR, --http PORT (the bridge below; 0 picks a free port),
// --page-dir DIR (page files the bridge serves, e.g. frontend/dist).
//
// Requests of the harness itself, outside the commands and their permissions
// (on standard input and on the bridge): "harness:hold-download-queue" takes
// the download-queue hold ({"ok": null} or the hold's error) and
// "harness:release-download-queue" releases it. "harness:set-game-state"
// {"state": text, "startedAt": ms (optional)} sets the game state record the
// way the launch does (state and start time only), for readers of the game
// state while no game can run here.
//
// HTTP bridge for page tests in headless Chromium (--http PORT):
// - Listens on 127.0.0.1 only. Its first line on standard output is
//     {"bridge": "http://127.0.0.1:PORT", "key": "<this run's invoke key>"}
//   and it serves until standard input closes.
// - Every request must name the bridge in its Host header, and a request that
//   carries an Origin header must come from the bridge's own origin
//   http://127.0.0.1:PORT; anything else gets 403.
// - The key travels in the header "X-Nolt-Key", percent-encoded (as
//   encodeURIComponent writes it): the HTTP library decodes header values, and
//   the Z85 alphabet has '%'.
// - GET /nolt-bridge.js with the header "X-Nolt-Key: KEY" answers a script
//   that defines window.__NOLT_SHELL__.invoke(cmd, args, options) with the
//   key in its closure; without the key, 403. Tests add it as an init script
//   (Playwright: page.addInitScript({content})) before the page loads, so the
//   page's invokeCommand runs unchanged. The promise resolves with the value
//   or rejects with the plain error text, as in the window shell.
// - POST /invoke with "X-Nolt-Key: KEY" and the body {"cmd": name, "args": {...}}
//   answers 200 with {"ok": value} or {"err": "text"}; a body that is no such
//   envelope 400 with {"err": "text"}, a body over 16 MiB 413. The presented key goes
//   through the core's own key check (a wrong one answers the core's refusal);
//   the caller counts as the program's own page in window "main".
// - Any other GET serves the page file: the path, path + ".html",
//   path + "/index.html", else /index.html, from --page-dir, or without it
//   from the page table embedded in the program (with its policy header on
//   HTML files) when the build has one.
#include "app/command_envelope.hpp"
#include "app/invoke_key.hpp"
#include "app/ipc.hpp"
#include "app/startup_restore.hpp"
#include "core/settings.hpp"
#include "download_queue/hold.hpp"
#include "download_queue/worker.hpp"
#include "game_launch/game_state.hpp"
#include "java_runtime/java_version_test.hpp"

#ifdef NOLT_HARNESS_EMBEDDED_PAGES
#include "app/page_files.hpp"
#include "app/queue_phases.hpp"
#endif

#include <httplib.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <thread>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr std::string_view kHoldRequest = "harness:hold-download-queue";
constexpr std::string_view kReleaseRequest = "harness:release-download-queue";
constexpr std::string_view kGameStateRequest = "harness:set-game-state";
constexpr const char* kKeyHeader = "X-Nolt-Key";
constexpr int kBridgeThreads = 64;

std::string dump(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void print_line(const ordered_json& line) {
    static std::mutex out_mutex;
    std::lock_guard lock(out_mutex);
    std::cout << dump(line) << '\n' << std::flush;
}

ordered_json envelope(const nolt::Result<ordered_json>& answer) {
    ordered_json out = ordered_json::object();
    if (answer) {
        out["ok"] = *answer;
    } else {
        out["err"] = answer.error();
    }
    return out;
}

// {"id": id, "ok": value} or {"id": id, "err": "text"}, without "id" when null.
ordered_json answer_line(const ordered_json& id, const nolt::Result<ordered_json>& answer) {
    ordered_json out = ordered_json::object();
    if (!id.is_null()) out["id"] = id;
    if (answer) {
        out["ok"] = *answer;
    } else {
        out["err"] = answer.error();
    }
    return out;
}

enum class LineRead { line, too_long, end };

// One line of `in` without its newline, read no further than the envelope
// cap: the rest of a longer line is skipped.
LineRead read_line(std::istream& in, std::string& line) {
    line.clear();
    bool too_long = false;
    std::streambuf& buffer = *in.rdbuf();
    for (int c; (c = buffer.sbumpc()) != std::char_traits<char>::eof();) {
        if (c == '\n') return too_long ? LineRead::too_long : LineRead::line;
        if (line.size() < nolt::app::kMaxEnvelopeBytes) {
            line.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
    if (too_long) return LineRead::too_long;
    return line.empty() ? LineRead::end : LineRead::line;
}

nolt::Result<ordered_json> set_game_state(const json& args) {
    if (!args.is_object() || !args.contains("state") || !args["state"].is_string() ||
        (args.contains("startedAt") && !args["startedAt"].is_number_unsigned())) {
        return nolt::fail("harness: set-game-state needs {\"state\": text, \"startedAt\": unsigned}");
    }
    auto record = nolt::game_launch::game_state_for_tests().lock(nolt::game_launch::kGameStateUnavailable);
    if (!record) return nolt::fail(record.error());
    nolt::game_launch::GameStatus status;
    status.state = args["state"].get<std::string>();
    if (args.contains("startedAt")) status.started_at = args["startedAt"].get<std::uint64_t>();
    **record = std::move(status);
    return ordered_json(nullptr);
}

// Runs one request: the harness's own, or a command through the core's entry.
void submit(std::string key, std::string name, json args, nolt::app::ReplySink reply) {
    const bool own_request = name == kHoldRequest || name == kReleaseRequest || name == kGameStateRequest;
    if (own_request && !nolt::app::constant_time_equal(key, nolt::app::invoke_key())) {
        reply(nolt::fail(std::string(nolt::app::kInvalidInvokeKey)));
        return;
    }
    if (name == kHoldRequest) {
        auto held = nolt::download_queue::hold_download_queue();
        reply(held ? nolt::Result<ordered_json>(nullptr) : nolt::fail(held.error()));
        return;
    }
    if (name == kGameStateRequest) {
        reply(set_game_state(args));
        return;
    }
    if (name == kReleaseRequest) {
        nolt::download_queue::release_download_queue();
        reply(nullptr);
        return;
    }
    nolt::app::IpcMessage message{std::move(key), std::move(name), std::move(args),
                                  std::string(nolt::app::kLocalPageOrigin), "main"};
    nolt::app::handle_ipc_message(std::move(message), std::move(reply));
}

// The request count still waiting for an answer.
class Outstanding {
public:
    void add() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void done() {
        std::lock_guard lock(mutex_);
        if (--count_ == 0) idle_.notify_all();
    }
    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t count_ = 0;
};

const std::map<std::string, std::string>& content_types() {
    static const auto* types = new std::map<std::string, std::string>{
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".json", "application/json"},
        {".svg", "image/svg+xml"},             {".png", "image/png"},
        {".jpg", "image/jpeg"},                {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},               {".ico", "image/x-icon"},
        {".mp4", "video/mp4"},                 {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
    };
    return *types;
}

// A page file under `root` for a request path, never outside it.
std::optional<fs::path> resolve_page(const fs::path& root, std::string path) {
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    if (!path.empty() && path.back() == '/') path.pop_back();
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return std::nullopt;
    }
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
    for (const auto& candidate : candidates) {
        if (candidate.empty() || candidate.front() == '/') continue;
        const fs::path full = fs::canonical(base / candidate, ec);
        if (ec || !fs::is_regular_file(full, ec)) continue;
        const auto relative = full.lexically_relative(base);
        if (relative.empty() || *relative.begin() == "..") continue;
        return full;
    }
    return std::nullopt;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string bridge_script(const std::string& key) {
    return "(() => {\n"
           "  const key = " +
           dump(ordered_json(key)) +
           ";\n"
           "  async function invoke(cmd, args = {}, options) {\n"
           "    void options;\n"
           "    let response;\n"
           "    try {\n"
           "      response = await fetch('/invoke', {\n"
           "        method: 'POST',\n"
           "        headers: { 'Content-Type': 'application/json', 'X-Nolt-Key': encodeURIComponent(key) },\n"
           "        body: JSON.stringify({ cmd, args }),\n"
           "      });\n"
           "    } catch (failure) {\n"
           "      throw String(failure);\n"
           "    }\n"
           "    const reply = await response.json();\n"
           "    if (reply && Object.prototype.hasOwnProperty.call(reply, 'ok')) return reply.ok;\n"
           "    throw typeof reply?.err === 'string' ? reply.err : 'bridge: malformed answer';\n"
           "  }\n"
           "  Object.defineProperty(window, '__NOLT_SHELL__', {\n"
           "    value: Object.freeze({ invoke }), writable: false, configurable: false,\n"
           "  });\n"
           "})();\n";
}

class Bridge {
public:
    Bridge(int port, std::optional<fs::path> page_dir) : page_dir_(std::move(page_dir)) {
        server_.new_task_queue = [] { return new httplib::ThreadPool(kBridgeThreads); };
        server_.set_payload_max_length(nolt::app::kMaxEnvelopeBytes);  // longer bodies get 413
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1") : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ <= 0) return;
        origin_ = "http://127.0.0.1:" + std::to_string(port_);
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            const bool host_ok = req.get_header_value("Host") == "127.0.0.1:" + std::to_string(port_);
            const bool origin_ok = !req.has_header("Origin") || req.get_header_value("Origin") == origin_;
            if (host_ok && origin_ok) return httplib::Server::HandlerResponse::Unhandled;
            res.status = 403;
            res.set_content("refused: foreign host or origin", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
        server_.Post("/invoke", [](const httplib::Request& req, httplib::Response& res) { invoke(req, res); });
        server_.Get("/nolt-bridge.js", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value(kKeyHeader) != nolt::app::invoke_key()) {
                res.status = 403;
                res.set_content("refused: the bridge script needs the run's key", "text/plain");
                return;
            }
            res.set_header("Cache-Control", "no-store");
            res.set_content(bridge_script(nolt::app::invoke_key()), "text/javascript; charset=utf-8");
        });
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { serve_page(req, res); });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~Bridge() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool listening() const { return port_ > 0; }
    const std::string& origin() const { return origin_; }

private:
    static void invoke(const httplib::Request& req, httplib::Response& res) {
        auto request = nolt::app::read_command_envelope(req.body);
        if (!request) {
            res.status = 400;
            res.set_content(dump(ordered_json{{"err", request.error().message}}), "application/json");
            return;
        }
        auto answered = std::make_shared<std::promise<std::string>>();
        auto answer = answered->get_future();
        submit(req.get_header_value(kKeyHeader), std::move(request->name), std::move(request->args),
               [answered](nolt::Result<ordered_json> result) { answered->set_value(dump(envelope(result))); });
        res.set_header("Cache-Control", "no-store");
        res.set_content(answer.get(), "application/json");
    }

    void serve_page(const httplib::Request& req, httplib::Response& res) const {
        res.set_header("Cache-Control", "no-store");
#ifdef NOLT_HARNESS_EMBEDDED_PAGES
        if (!page_dir_) {
            auto page = nolt::app::serve_embedded_page(req.target, origin_);
            res.status = page.status;
            for (const auto& [name, value] : page.headers) {
                if (name != "Content-Type") res.set_header(name, value);
            }
            res.set_content(std::move(page.body), page.content_type.empty() ? "text/plain" : page.content_type);
            return;
        }
#endif
        std::optional<fs::path> file;
        if (page_dir_) file = resolve_page(*page_dir_, req.path);
        if (!file) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const auto type = content_types().find(file->extension().string());
        res.set_content(read_all(*file), type == content_types().end() ? "application/octet-stream" : type->second);
    }

    std::optional<fs::path> page_dir_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::string origin_;
};

int usage() {
    std::cerr << "usage: nolt-harness [--settings FILE] [--data-dir DIR] [--http PORT [--page-dir DIR]]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string settings_file;
    std::string data_dir;
    std::optional<int> http_port;
    std::optional<fs::path> page_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--settings") {
            settings_file = value;
        } else if (arg == "--data-dir") {
            data_dir = value;
        } else if (arg == "--page-dir") {
            page_dir = value;
        } else if (arg == "--http") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return usage();
            http_port = static_cast<int>(port);
        } else {
            return usage();
        }
    }
    nolt::Settings s = nolt::settings();
    if (!settings_file.empty()) {
        auto loaded = nolt::load_settings_file(settings_file);
        if (!loaded) {
            std::cerr << loaded.error() << '\n';
            return 2;
        }
        s = std::move(*loaded);
    }
    if (!data_dir.empty()) s.local_data_dir = data_dir;
    if (s.java_test_limit_ms > 0) nolt::java_runtime::set_java_test_time_limit_for_tests(std::chrono::milliseconds(s.java_test_limit_ms));
    if (s.queue_poll_ms > 0) nolt::download_queue::set_poll_interval_for_tests(std::chrono::milliseconds(s.queue_poll_ms));
    nolt::replace_settings(std::move(s));
    nolt::app::register_queue_phases();
    {
        std::promise<void> restored;
        auto ended = restored.get_future();
        nolt::app::start_startup_session_restore([&restored] { restored.set_value(); });
        ended.wait();
    }

    std::optional<Bridge> bridge;
    if (http_port) {
        // A test runner that dies must not leave a server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        bridge.emplace(*http_port, page_dir);
        if (!bridge->listening()) {
            std::cerr << "nolt-harness: cannot listen on 127.0.0.1:" << *http_port << '\n';
            return 2;
        }
        print_line(ordered_json{{"bridge", bridge->origin()}, {"key", nolt::app::invoke_key()}});
    }

    Outstanding outstanding;
    std::string line;
    for (LineRead read; (read = read_line(std::cin, line)) != LineRead::end;) {
        auto request = read == LineRead::too_long
                           ? std::unexpected(nolt::app::EnvelopeError{nolt::app::envelope_too_large_message(), nullptr})
                           : nolt::app::read_command_envelope(line);
        if (!request) {
            print_line(answer_line(request.error().id, nolt::fail(std::move(request.error().message))));
            continue;
        }
        outstanding.add();
        submit(nolt::app::invoke_key(), std::move(request->name), std::move(request->args),
               [&outstanding, id = std::move(request->id)](nolt::Result<ordered_json> answer) {
                   print_line(answer_line(id, answer));
                   outstanding.done();
               });
    }
    outstanding.wait_idle();
    std::cout << std::flush;
    // Detached install threads may still run; leave without running destructors.
    std::_Exit(0);
}
