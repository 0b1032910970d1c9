#include "core/http.hpp"

#include "core/http_headers.hpp"
#include "core/settings.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace nolt::http {
namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
// Body bytes held ahead of the reader before libcurl is paused.
constexpr std::size_t kBufferedBytes = 128 * 1024;
// The most libcurl hands to the write callback at once, on top of that.
constexpr std::size_t kBufferCapacity = kBufferedBytes + CURL_MAX_WRITE_SIZE;
constexpr int kPollMs = 50;
constexpr long kKeptConnections = 32;
constexpr const char* kRequestNotCreated = "HTTP: nie można utworzyć żądania.";
constexpr const char* kBadLength = "HTTP: odrzucono odpowiedź z nieprawidłową długością (Content-Length).";

using Clock = std::chrono::steady_clock;

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct Client::Shared {
    ClientConfig config;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    ~Shared() {
        if (share) curl_share_cleanup(share);
    }
};

struct Response::Impl {
    // Keeps the client's shared connection cache alive while this answer is read.
    std::shared_ptr<Client::Shared> client;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* request_headers = nullptr;
    curl_slist* connect_to = nullptr;
    std::string request_body;
    std::array<char, CURL_ERROR_SIZE> error{};

    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    int status = 0;
    bool head_done = false;
    bool finished = false;
    bool paused = false;
    CURLcode result = CURLE_OK;

    std::string buffer;
    std::size_t offset = 0;
    std::uint64_t received = 0;
    Clock::time_point last_byte = Clock::now();

    std::chrono::milliseconds stall_timeout{0};
    const std::atomic<bool>* cancel = nullptr;
    std::string cancelled_message;

    ~Impl() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(request_headers);
        curl_slist_free_all(connect_to);
        easy = nullptr;
        client.reset();
    }

    std::size_t buffered() const { return buffer.size() - offset; }

    // The buffer is sized once, for the whole body when it is announced and
    // small, else for the most that can be held ahead of the reader, and the
    // unread bytes are moved to its front instead of letting it grow: every
    // answer then takes one block of one size, which the allocator reuses.
    void make_room(std::size_t n) {
        if (buffer.capacity() < kBufferCapacity && buffer.empty()) {
            const auto announced = announced_length_of(headers).length;
            buffer.reserve(announced && *announced < kBufferCapacity ? static_cast<std::size_t>(*announced)
                                                                     : kBufferCapacity);
        }
        if (offset == 0 || buffer.size() + n <= buffer.capacity()) return;
        buffer.erase(0, offset);
        offset = 0;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
        auto* self = static_cast<Impl*>(self_ptr);
        std::string_view line(data, size * count);
        self->last_byte = Clock::now();
        if (line.starts_with("HTTP/")) {
            self->headers.clear();
        } else if (line == "\r\n" || line == "\n") {
            long code = 0;
            curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 200 || code == 0) self->head_done = true;
        } else if (auto header = split_header_line(line)) {
            self->headers.push_back(std::move(*header));
        }
        return size * count;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
        auto* self = static_cast<Impl*>(self_ptr);
        const std::size_t n = size * count;
        self->head_done = true;
        if (self->buffered() >= kBufferedBytes) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        self->make_room(n);
        self->buffer.append(data, n);
        self->received += n;
        self->last_byte = Clock::now();
        return n;
    }

    std::string transport_error() const {
        if (error[0] != '\0') return std::string(error.data());
        return curl_easy_strerror(result);
    }

    // Runs the transfer until `ready` holds or it ends.
    template <class Ready>
    Result<void> drive(Ready ready) {
        const auto entered = Clock::now();
        while (!ready() && !finished) {
            if (cancel && cancel->load()) return fail(cancelled_message);
            if (paused && buffered() == 0) {
                paused = false;
                last_byte = Clock::now();
                curl_easy_pause(easy, CURLPAUSE_CONT);
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) return fail("HTTP: błąd biblioteki libcurl.");
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    finished = true;
                    result = msg->data.result;
                }
            }
            if (ready() || finished) break;
            if (stall_timeout.count() > 0) {
                const auto since = Clock::now() - std::max(last_byte, entered);
                if (since > stall_timeout) {
                    return fail("Operation timed out: no data received for " +
                                std::to_string(stall_timeout.count()) + " ms");
                }
            }
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }
        return {};
    }
};

Response::Response(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

int Response::status() const { return impl_->status; }
const std::string& Response::url() const { return impl_->url; }
std::uint64_t Response::received() const { return impl_->received; }

std::optional<std::uint64_t> Response::announced_length() const { return announced_length_of(impl_->headers).length; }

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [key, value] : impl_->headers) {
        if (header_name_equal(key, name)) return value;
    }
    return std::nullopt;
}

Result<std::size_t> Response::read(std::span<char> out) {
    Impl& r = *impl_;
    if (r.cancel && r.cancel->load()) return fail(r.cancelled_message);
    if (r.buffered() == 0 && !r.finished) {
        NOLT_TRY_VOID(r.drive([&] { return r.buffered() > 0; }));
    }
    if (r.buffered() > 0) {
        const std::size_t n = std::min({out.size(), kPieceBytes, r.buffered()});
        std::memcpy(out.data(), r.buffer.data() + r.offset, n);
        r.offset += n;
        return n;
    }
    if (r.result != CURLE_OK) return fail(r.transport_error());
    return std::size_t{0};
}

Result<std::string> Response::read_all(std::uint64_t cap, const std::string& too_large_message) {
    if (auto announced = announced_length(); announced && *announced > cap) return fail(too_large_message);
    std::string body;
    std::array<char, kPieceBytes> piece{};
    for (;;) {
        NOLT_TRY(std::size_t n, read(piece));
        if (n == 0) return body;
        if (body.size() + n > cap) return fail(too_large_message);
        body.append(piece.data(), n);
    }
}

Client::Client(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

const ClientConfig& Client::config() const { return shared_->config; }

Result<Client> Client::create(ClientConfig config) {
    global_init();
    auto shared = std::make_shared<Shared>();
    shared->config = std::move(config);
    shared->share = curl_share_init();
    if (!shared->share) return fail("HTTP: nie można utworzyć klienta.");
    auto lock = [](CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data)].lock();
    };
    auto unlock = [](CURL*, curl_lock_data data, void* user) {
        static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data)].unlock();
    };
    curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, +lock);
    curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, +unlock);
    curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get());
    for (auto data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        curl_share_setopt(shared->share, CURLSHOPT_SHARE, data);
    }
    return Client(std::move(shared));
}

Result<Response> Client::get(std::string url, const std::atomic<bool>* cancel) const {
    Request request;
    request.url = std::move(url);
    request.cancel = cancel;
    return send(std::move(request));
}

namespace {

Result<std::unique_ptr<Response::Impl>> start(const std::shared_ptr<Client::Shared>& shared, const Request& request) {
    const ClientConfig& config = shared->config;
    CURLSH* share = shared->share;
    auto r = std::make_unique<Response::Impl>();
    r->client = shared;
    r->url = request.url;
    r->stall_timeout = config.stall_timeout;
    r->cancel = request.cancel;
    r->cancelled_message = request.cancelled_message;
    r->multi = curl_multi_init();
    r->easy = curl_easy_init();
    if (!r->multi || !r->easy) return fail(kRequestNotCreated);
    // The idle connections live in the client's share; let it keep enough of
    // them for every worker that shares the client.
    curl_multi_setopt(r->multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error.data());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SHARE, share);
    curl_easy_setopt(e, CURLOPT_USERAGENT, config.user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(config.total_timeout.count()));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (!config.key_exchange_groups.empty()) {
        curl_easy_setopt(e, CURLOPT_SSL_EC_CURVES, config.key_exchange_groups.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    if (!config.proxy_from_environment) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, config.https_only ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Response::Impl::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Response::Impl::on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    for (const auto& [name, value] : request.headers) {
        r->request_headers = curl_slist_append(r->request_headers, (name + ": " + value).c_str());
    }
    if (r->request_headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->request_headers);
    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        r->request_body = request.body;
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->request_body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->request_body.size()));
    }
#ifdef NOLT_TEST_HOOKS
    const Settings s = settings();
    if (!s.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.ca_file.c_str());
    for (const auto& entry : s.connect_to) r->connect_to = curl_slist_append(r->connect_to, entry.c_str());
    if (r->connect_to) curl_easy_setopt(e, CURLOPT_CONNECT_TO, r->connect_to);
#endif
    if (curl_multi_add_handle(r->multi, e) != CURLM_OK) return fail(kRequestNotCreated);

    Response::Impl& ref = *r;
    NOLT_TRY_VOID(ref.drive([&] { return ref.head_done; }));
    if (!ref.head_done && ref.result != CURLE_OK) return fail(ref.transport_error());
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    ref.status = static_cast<int>(code);
    // A length that overflows, is no number or is announced twice over
    // differently cannot be trusted for any cap or size check.
    if (!announced_length_of(ref.headers).valid) return fail(kBadLength);
    return r;
}

bool is_redirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

Result<Response> Client::send(Request request) const {
    const ClientConfig& config = shared_->config;
    for (int hop = 0;; ++hop) {
        NOLT_TRY(auto impl, start(shared_, request));
        if (!config.judge_redirect || !is_redirect(impl->status)) return Response(std::move(impl));
        char* location = nullptr;
        curl_easy_getinfo(impl->easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return Response(std::move(impl));
        if (hop + 1 > config.max_redirects) return fail(config.too_many_redirects_message);
        std::string target = location;
        NOLT_TRY_VOID(config.judge_redirect(hop + 1, target));
        // A hop is a plain GET of the new address; headers meant for the first
        // host are not carried to another.
        Request next;
        next.url = std::move(target);
        next.cancel = request.cancel;
        next.cancelled_message = request.cancelled_message;
        request = std::move(next);
    }
}

}  // namespace nolt::http
