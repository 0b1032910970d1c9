/*
 * Runs one HTTPS server on a loopback port that plays all the upstream hosts at once, telling them
 * apart by the Host header. A request goes through dispatch, which records it, applies a fault if
 * one is set, and calls the handler registered for the host, method and path unless the fault has
 * already given the answer. Tests may change routes and faults while the server's workers read
 * them, so the tables are locked. The constructor makes the scratch folder and certificates before
 * the server and returns once it is running; the destructor stops it and deletes the folder.
 */
#include "fakeworld/fake_world.hpp"

#include "fakeworld/test_tls.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <random>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace nolt::fakeworld {
namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The port goes and case is folded: Example.test:443 gives example.test. A bracketed IPv6 address
// is left whole, port included, because its own colons would mislead rfind.
std::string host_without_port(const std::string& host) {
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos) {
        return lower(host.substr(0, colon));
    }
    return lower(host);
}

std::filesystem::path make_scratch_folder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path() /
                ("nolt-fakeworld-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(base);
    return base;
}

// Routes of one host and method: exact paths in a hash map, prefixes by
// length so a lookup tries each registered length once, longest first.
struct HostRoutes {
    std::unordered_map<std::string, std::shared_ptr<const Handler>> exact;
    std::map<std::size_t, std::unordered_map<std::string, std::shared_ptr<const Handler>>, std::greater<>> prefixes;

    // An exact path wins over prefixes. With the prefixes /v2/ and /v2/files/, the path
    // /v2/files/a is cut to ten characters first and finds the longer one; the four-character cut
    // is not tried.
    std::shared_ptr<const Handler> find(const std::string& path) const {
        if (auto it = exact.find(path); it != exact.end()) return it->second;
        for (const auto& [length, by_prefix] : prefixes) {
            if (length > path.size()) continue;
            if (auto it = by_prefix.find(path.substr(0, length)); it != by_prefix.end()) return it->second;
        }
        return nullptr;
    }
};

std::string host_method_key(const std::string& host, const std::string& method) { return host + '\n' + method; }
std::string host_path_key(const std::string& host, const std::string& path) { return host + '\n' + path; }

}  // namespace

namespace {

// "--B", CRLF, each part's Content-Disposition (with its file name) and
// Content-Type lines, a blank line, its bytes and CRLF; then "--B--", CRLF.
std::string read_multipart_body(const httplib::Request& req, const httplib::ContentReader& reader) {
    const auto type = req.get_header_value("Content-Type");
    const auto at = type.find("boundary=");
    // The boundary is whatever follows the nine characters of "boundary=" up to the end of the
    // header, so that parameter has to be the last one and unquoted.
    const std::string boundary = at == std::string::npos ? "" : type.substr(at + 9);
    std::vector<std::string> parts;
    reader(
        [&](const httplib::MultipartFormData& part) {
            std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
            if (!part.filename.empty()) head += "; filename=\"" + part.filename + "\"";
            head += "\r\n";
            if (!part.content_type.empty()) head += "Content-Type: " + part.content_type + "\r\n";
            parts.push_back(head + "\r\n");
            return true;
        },
        [&](const char* data, std::size_t length) {
            if (!parts.empty()) parts.back().append(data, length);
            return true;
        });
    std::string body;
    for (const auto& part : parts) body += part + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

}  // namespace

std::vector<std::string> default_host_names() {
    const Settings d;
    return {"localhost", "*.test", d.mojang_meta_host, d.mojang_data_host, d.mojang_libraries_host,
            d.mojang_resources_host, d.adoptium_api_host, d.github_host, d.github_release_asset_host,
            d.github_release_asset_host_alt, d.microsoft_login_host, d.xbox_user_host, d.xbox_auth_host, d.xbox_xsts_host,
            d.minecraft_services_host, d.texture_host, d.fabric_meta_host, d.fabric_maven_host, d.quilt_meta_host,
            d.quilt_maven_host, d.maven_central_host, d.modrinth_api_host, d.modrinth_cdn_host};
}

// Each table has a mutex of its own, and dispatch holds none of them while a handler runs, so a
// handler may itself add routes or set faults. The object must stay at one address, because the
// TLS callback keeps a pointer to it.
struct FakeWorld::Impl {
    TestTls tls;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> stalls_released{false};

    // Routes are read by every request and written by tests between them.
    mutable std::shared_mutex routes_mutex;
    std::unordered_map<std::string, HostRoutes> routes;  // by host_method_key

    mutable std::mutex faults_mutex;
    std::unordered_map<std::string, Fault> faults;  // by host_path_key

    mutable std::mutex recorded_mutex;
    std::vector<RecordedRequest> recorded;
    std::unordered_map<std::string, std::size_t> recorded_counts;  // by host_path_key

    // Any host name a test makes up gets a leaf of its own, made on first use
    // from the name the client asks for.
    std::mutex leaf_mutex;
    std::map<std::string, std::pair<std::shared_ptr<X509>, std::shared_ptr<EVP_PKEY>>> leaves;

    bool setup_tls(SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate(&ctx, tls.leaf.get()) != 1) return false;
        if (SSL_CTX_use_PrivateKey(&ctx, tls.leaf_key.get()) != 1) return false;
        SSL_CTX_set_tlsext_servername_callback(&ctx, &Impl::on_server_name);
        SSL_CTX_set_tlsext_servername_arg(&ctx, this);
        return true;
    }

    // Runs during the TLS handshake on the server's worker threads. The lock is held while a leaf
    // is made, so two first connections for one name share a single leaf. A client that sends no
    // name gets the certificate set in setup_tls.
    static int on_server_name(SSL* ssl, int*, void* arg) {
        auto* self = static_cast<Impl*>(arg);
        const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        if (!name) return SSL_TLSEXT_ERR_OK;
        std::lock_guard lock(self->leaf_mutex);
        auto it = self->leaves.find(name);
        if (it == self->leaves.end()) it = self->leaves.emplace(name, make_leaf(self->tls, {name})).first;
        // The certificate goes first: OpenSSL refuses a private key that does not fit the
        // certificate already in place.
        SSL_use_certificate(ssl, it->second.first.get());
        SSL_use_PrivateKey(ssl, it->second.second.get());
        return SSL_TLSEXT_ERR_OK;
    }

    // host must already be in lower case, as add_route stores it. The shared pointer keeps the
    // handler alive if a test replaces the route while a request is still running it.
    std::shared_ptr<const Handler> find_handler(const std::string& host, const std::string& method,
                                                const std::string& path) const {
        std::shared_lock lock(routes_mutex);
        auto it = routes.find(host_method_key(host, method));
        return it == routes.end() ? nullptr : it->second.find(path);
    }

    void add_route(const std::string& host, const std::string& method, const std::string& path, bool prefix,
                   Handler handler) {
        auto shared = std::make_shared<const Handler>(std::move(handler));
        std::unique_lock lock(routes_mutex);
        HostRoutes& r = routes[host_method_key(lower(host), method)];
        if (prefix) {
            r.prefixes[path.size()][path] = std::move(shared);
        } else {
            r.exact[path] = std::move(shared);
        }
    }

    std::optional<Fault> take_fault(const std::string& host, const std::string& path) {
        std::lock_guard lock(faults_mutex);
        if (faults.empty()) return std::nullopt;
        auto it = faults.find(host_path_key(host, path));
        if (it == faults.end()) return std::nullopt;
        // Copied before the erase below destroys it. With times at 2, the first request leaves 1,
        // the second removes the fault and the third finds none; with times at 0 the fault stays
        // in force.
        Fault f = it->second;
        if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
        return f;
    }

    // Recording comes first, so requests that meet a fault or no route are counted too. Status,
    // redirect and over-cap faults answer without a handler; wrong bytes, stall and drop change a
    // handler's answer, so without a route they end in a 404.
    void dispatch(const httplib::Request& req, httplib::Response& res) {
        const std::string host = host_without_port(req.get_header_value("Host"));
        {
            RecordedRequest rec{host, req.method, req.path, {}, req.body};
            for (const auto& [k, v] : req.headers) rec.headers.emplace(lower(k), v);
            std::lock_guard lock(recorded_mutex);
            ++recorded_counts[host_path_key(host, req.path)];
            recorded.push_back(std::move(rec));
        }
        auto fault = take_fault(host, req.path);
        if (fault && fault->kind == Fault::Kind::status) {
            res.status = fault->status;
            res.set_content("fault", "text/plain");
            return;
        }
        if (fault && fault->kind == Fault::Kind::redirect) {
            // A status outside 300 to 399 would not redirect: 200 becomes 302, while 307 is kept.
            res.status = fault->status >= 300 && fault->status < 400 ? fault->status : 302;
            res.set_header("Location", fault->location);
            return;
        }
        if (fault && (fault->kind == Fault::Kind::over_cap_with_length || fault->kind == Fault::Kind::over_cap_chunked)) {
            serve_generated(res, fault->bytes, fault->kind == Fault::Kind::over_cap_with_length);
            return;
        }

        auto handler = find_handler(host, req.method, req.path);
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        (*handler)(req, res);
        if (!fault) return;
        if (fault->kind == Fault::Kind::wrong_bytes && !res.body.empty()) {
            // Changes the middle byte and keeps the length, so a size check still passes and a
            // content check fails: in a 5-byte body of the letter a, the third turns into a
            // semicolon.
            res.body[res.body.size() / 2] = static_cast<char>(res.body[res.body.size() / 2] ^ 0x5a);
        } else if (fault->kind == Fault::Kind::stall || fault->kind == Fault::Kind::drop) {
            cut_short(res, fault->kind == Fault::Kind::stall);
        }
    }

    void serve_generated(httplib::Response& res, std::uint64_t total, bool with_length) {
        // The server calls this after dispatch has returned, so total is captured by value. offset
        // counts the bytes already sent: for 100,000 bytes the calls offer 65,536 and then 34,464,
        // and done() then ends a chunked answer. Memory use stays at one block however large total
        // is.
        auto provide = [total](std::size_t offset, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'x');
            const std::uint64_t left = total - offset;
            if (left == 0) {
                sink.done();
                return true;
            }
            return sink.write(block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size())));
        };
        if (with_length) {
            res.set_content_provider(static_cast<std::size_t>(total), "application/octet-stream",
                                     [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
        } else {
            res.set_chunked_content_provider("application/octet-stream",
                                             [provide](std::size_t offset, httplib::DataSink& sink) {
                                                 return provide(offset, sink);
                                             });
        }
    }

    // Announces the whole body, sends its first half, then stalls or closes.
    void cut_short(httplib::Response& res, bool stall) {
        // The provider runs after this call has returned, so the body moves into shared storage.
        // res.body is emptied because a body that is still set would be sent in place of the
        // provider's data.
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const std::string type = res.get_header_value("Content-Type");
        res.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                                 [this, body, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     const std::size_t half = body->size() / 2;
                                     if (offset < half) return sink.write(body->data() + offset, half - offset);
                                     // A 10-byte body gets here once 5 bytes are out. Short sleeps
                                     // let the destructor or release_stalls() end the wait within
                                     // about 20 ms. Returning false makes the server drop the
                                     // connection, so the client sees fewer bytes than were
                                     // announced.
                                     while (stall && !stopping && !stalls_released) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     }
                                     return false;
                                 });
    }
};

FakeWorld::FakeWorld(std::vector<std::string> extra_hosts) : impl_(std::make_unique<Impl>()) {
    folder_ = make_scratch_folder();
    auto names = default_host_names();
    names.insert(names.end(), extra_hosts.begin(), extra_hosts.end());
    impl_->tls = make_test_tls(names, folder_ / "tls");
    // The server calls setup_tls from inside its constructor, so impl_->tls has to be filled
    // before this line.
    impl_->server = std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) { return impl_->setup_tls(ctx); });
    auto& server = *impl_->server;
    // A connection holds its worker while it is kept alive or stalled, so the pool limits how many
    // connections are served at once. The server takes ownership of the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(1000);
    // Header and body go out as separate writes; without this each answer
    // waits out the client's delayed ACK (about 40 ms).
    server.set_tcp_nodelay(true);
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { impl_->dispatch(req, res); };
    // HEAD requests come through here as well and keep their method, so a GET route does not
    // answer them.
    server.Get(".*", dispatch);
    // The server's parser keeps no raw body of a multipart request: such a body
    // reaches the handlers written back from the parts it read, in their order.
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        httplib::Request read = req;
        if (req.is_multipart_form_data()) {
            read.body = read_multipart_body(req, reader);
        } else {
            reader([&read](const char* data, std::size_t length) {
                read.body.append(data, length);
                return true;
            });
        }
        impl_->dispatch(read, res);
    });
    server.Put(".*", dispatch);
    server.Delete(".*", dispatch);
    server.Patch(".*", dispatch);
    server.Options(".*", dispatch);
    // The system picks a free port, so several worlds can run side by side. Binding before the
    // thread starts means port_ is known, and a failure can still be thrown from the constructor.
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake world: cannot bind a loopback port");
    impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
    while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWorld::~FakeWorld() {
    // Has to be set before the join: a stalled answer waits for this flag, and the server's thread
    // waits for its workers.
    impl_->stopping = true;
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

const std::filesystem::path& FakeWorld::ca_file() const { return impl_->tls.ca_file; }

// If port_ is 40123, the entry ends in that number and applies to port 443 alone. The client still
// names the host it wanted, which picks the leaf and the routes.
std::vector<std::string> FakeWorld::connect_to() const {
    // An empty host matches every host: all https traffic comes here.
    return {":443:127.0.0.1:" + std::to_string(port_)};
}

void FakeWorld::use_for_transport() const {
    Settings s = settings();
    s.ca_file = ca_file().string();
    s.connect_to = connect_to();
    replace_settings(std::move(s));
}

// extra_members_json goes in as it stands, so it must be bare members such as "a":1, without
// braces or a leading comma.
std::filesystem::path FakeWorld::write_settings_file(const std::string& extra_members_json) const {
    auto path = folder_ / "settings.json";
    std::ofstream out(path, std::ios::binary);
    out << "{\"caFile\":\"" << ca_file().string() << "\",\"connectTo\":[\"" << connect_to().front() << "\"]";
    if (!extra_members_json.empty()) out << "," << extra_members_json;
    out << "}";
    return path;
}

void FakeWorld::route(const std::string& host, const std::string& method, const std::string& path, Handler handler) {
    impl_->add_route(host, method, path, false, std::move(handler));
}

void FakeWorld::route_prefix(const std::string& host, const std::string& method, const std::string& prefix,
                             Handler handler) {
    impl_->add_route(host, method, prefix, true, std::move(handler));
}

void FakeWorld::serve(const std::string& host, const std::string& path, std::string body, std::string content_type) {
    auto shared = std::make_shared<std::string>(std::move(body));
    route(host, "GET", path, [shared, content_type](const httplib::Request&, httplib::Response& res) {
        res.set_content(*shared, content_type);
    });
}

void FakeWorld::set_fault(const std::string& host, const std::string& path, Fault fault) {
    std::lock_guard lock(impl_->faults_mutex);
    impl_->faults[host_path_key(lower(host), path)] = std::move(fault);
}

void FakeWorld::clear_faults() {
    std::lock_guard lock(impl_->faults_mutex);
    impl_->faults.clear();
}

// The flag is not set back, so stall faults served later close after the first half without
// waiting.
void FakeWorld::release_stalls() { impl_->stalls_released = true; }

std::vector<RecordedRequest> FakeWorld::requests() const {
    std::lock_guard lock(impl_->recorded_mutex);
    return impl_->recorded;
}

// Counts requests of any method and with any query, as the recorded path leaves the query out.
std::size_t FakeWorld::count_requests(const std::string& host, const std::string& path) const {
    std::lock_guard lock(impl_->recorded_mutex);
    auto it = impl_->recorded_counts.find(host_path_key(lower(host), path));
    return it == impl_->recorded_counts.end() ? 0 : it->second;
}

// Both are cleared under one lock so that the list and the counts stay in step.
void FakeWorld::clear_requests() {
    std::lock_guard lock(impl_->recorded_mutex);
    impl_->recorded.clear();
    impl_->recorded_counts.clear();
}

}  // namespace nolt::fakeworld
