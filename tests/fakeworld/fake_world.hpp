// One HTTPS server on loopback that plays every outside service. It routes by
// the Host header, records every request and injects faults on demand. With
// `use_for_transport` the core's HTTP layer reaches it on port-less https://
// addresses of the real or fake (".test") host names.
#pragma once
#include "core/settings.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace nolt::fakeworld {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct RecordedRequest {
    std::string host;
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct Fault {
    enum class Kind {
        status,               // answer `status` with a short body
        redirect,             // answer `status` (default 302) with Location: `location`
        wrong_bytes,          // the handler's body with one byte changed
        over_cap_with_length, // `bytes` bytes of body, Content-Length announced
        over_cap_chunked,     // `bytes` bytes of body, chunked, no length
        stall,                // announce the handler's length, send half, then stop sending
        drop,                 // announce the handler's length, send half, then close
    };
    Kind kind = Kind::status;
    int status = 500;
    std::string location;
    std::uint64_t bytes = 0;
    int times = -1;  // how many requests it hits; -1 for all

    static Fault answer_status(int code) {
        Fault f;
        f.status = code;
        return f;
    }
    static Fault redirect_to(std::string target, int code = 302) {
        Fault f;
        f.kind = Kind::redirect;
        f.status = code;
        f.location = std::move(target);
        return f;
    }
    static Fault of(Kind kind, std::uint64_t body_bytes = 0) {
        Fault f;
        f.kind = kind;
        f.bytes = body_bytes;
        return f;
    }
};

class FakeWorld {
public:
    // Starts on 127.0.0.1 with a fresh CA. The leaf covers the default hosts
    // of every service, "*.test" and `extra_hosts`.
    explicit FakeWorld(std::vector<std::string> extra_hosts = {});
    ~FakeWorld();
    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& ca_file() const;
    // A scratch folder that lives as long as the world.
    const std::filesystem::path& folder() const { return folder_; }
    // libcurl connect-to entries sending every https host here.
    std::vector<std::string> connect_to() const;
    // Points the core's settings at this world (CA and connect-to), keeping
    // the other settings as they are.
    void use_for_transport() const;
    // A settings file for the harness: these transport entries plus `extra`.
    std::filesystem::path write_settings_file(const std::string& extra_members_json = "") const;

    // Routes. A request is looked up by its host (case-insensitive, port
    // dropped), method and path (no query) in hash maps, so a world may hold
    // tens of thousands of routes; handlers run concurrently on the server's
    // threads, and routes may be added while it answers.
    //
    // Answers `method` requests for exactly `path` on `host`. An exact route
    // beats every prefix route; registering the same route again replaces it.
    void route(const std::string& host, const std::string& method, const std::string& path, Handler handler);
    // Answers every path starting with `prefix` that has no exact route; the
    // longest matching prefix wins.
    void route_prefix(const std::string& host, const std::string& method, const std::string& prefix, Handler handler);
    // Serves fixed bytes on GET (an exact route).
    void serve(const std::string& host, const std::string& path, std::string body,
               std::string content_type = "application/octet-stream");

    // A fault hits requests of any method for exactly `path` on `host`,
    // before or instead of its route (see Fault::Kind).
    void set_fault(const std::string& host, const std::string& path, Fault fault);
    void clear_faults();
    // Lets stalled answers go (they end with a dropped connection).
    void release_stalls();

    // Every request received, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    // Requests for exactly `path` on `host`, any method (constant time).
    std::size_t count_requests(const std::string& host, const std::string& path) const;
    void clear_requests();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::filesystem::path folder_;
    int port_ = 0;
};

// The names the test leaf certificate covers by default.
std::vector<std::string> default_host_names();


}  // namespace nolt::fakeworld
