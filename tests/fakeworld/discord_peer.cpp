/*
 * Listens on a Unix socket and, on one background thread, serves one connection at a time: the
 * first frame is taken as the handshake, later ones as requests or pongs. A frame goes from
 * read_frame to note_frame, which records it and checks requests, and then to a reply chosen by
 * the current answer setting. Tests on other threads follow along through record() or
 * wait_until(); mutex_ guards the record, the nonces and the answer setting. An eventfd that stays
 * readable once written ends the thread from any wait for input.
 */
#include "fakeworld/discord_peer.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolt::fakeworld {
namespace {

using nlohmann::json;

constexpr std::uint32_t kHandshake = 0, kFrame = 1, kClose = 2, kPing = 3, kPong = 4;

// Least significant byte first, whatever the host's byte order: 258 (0x0102) becomes the bytes 02
// 01 00 00, which read_frame puts together again.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string frame_bytes(std::uint32_t opcode, const std::string& body, std::optional<std::uint32_t> length = {}) {
    std::string out;
    put_u32(out, opcode);
    put_u32(out, length.value_or(static_cast<std::uint32_t>(body.size())));
    return out + body;
}

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed socket into an error; without it SIGPIPE would by default end the whole process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the launcher has gone away
        done += static_cast<std::size_t>(n);
    }
}

void send_frame(int fd, std::uint32_t opcode, const json& value) { write_all(fd, frame_bytes(opcode, value.dump())); }

bool is_nonce(const json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() != 43) return false;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    }
    return true;
}

// The member `key` of an object, or null.
const json& member(const json& value, const char* key) {
    // A static null lets the function return a reference even when nothing is found, so lookups
    // can be chained through missing objects. An absent member and one set to null look the same
    // here; callers that must tell them apart also ask contains().
    static const json kNull;
    if (!value.is_object()) return kNull;
    const auto found = value.find(key);
    return found == value.end() ? kNull : *found;
}

json game_activity(const json& start) {
    return {{"assets", {{"large_image", "nolt-logo"}, {"large_text", "NOLT Client"}}},
            {"details", "Minecraft Java Edition"},
            {"state", "Playing via NOLT"},
            {"timestamps", {{"start", start}}}};
}

}  // namespace

// The thread starts last because serve() uses both descriptors from its first poll. The socket is
// listening by then, so a client may connect as soon as the constructor returns.
FakeDiscordPeer::FakeDiscordPeer(Options options) : options_(std::move(options)) {
    path_ = options_.folder / ("discord-ipc-" + std::to_string(options_.pipe_number));
    std::filesystem::create_directories(options_.folder);
    std::filesystem::remove(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path_.string();
    if (text.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listen_fd_, 8) != 0) {
        throw std::runtime_error("cannot listen at " + text + ": " + std::strerror(errno));
    }
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    server_ = std::thread([this] { serve(); });
}

// Writing to the eventfd wakes the thread whether it waits in serve() or in read_frame(). Nothing
// reads the counter back, so the descriptor stays readable and both loops see it in turn. The
// descriptors are closed after the join, as the thread polls them until it ends.
FakeDiscordPeer::~FakeDiscordPeer() {
    const std::uint64_t one = 1;
    (void)!write(stop_fd_, &one, sizeof(one));
    server_.join();
    close(listen_fd_);
    close(stop_fd_);
    std::filesystem::remove(path_);
}

void FakeDiscordPeer::set_answer(Answer answer) {
    std::lock_guard lock(mutex_);
    options_.answer = answer;
}

FakeDiscordPeer::Record FakeDiscordPeer::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

// done runs with mutex_ held, so calling record() or set_answer() from it would lock the same
// mutex twice. It is tried before the first sleep, so a condition that already holds returns at
// once.
bool FakeDiscordPeer::wait_until(const std::function<bool(const Record&)>& done, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(record_); });
}

std::vector<FakeDiscordPeer::Frame> FakeDiscordPeer::activity_requests(const Record& record) {
    std::vector<Frame> out;
    for (const auto& frame : record.frames) {
        if (frame.opcode == kFrame && member(frame.value, "cmd") == "SET_ACTIVITY") {
            out.push_back(frame);
        }
    }
    return out;
}

bool FakeDiscordPeer::is_clear(const Frame& frame) {
    const json& args = member(frame.value, "args");
    // contains() comes first because operator[] on a const object requires the key to exist. A
    // request with no activity member at all is not a clear.
    return args.is_object() && args.contains("activity") && args["activity"].is_null();
}

// A second client waits in the backlog until the first connection ends, so frames of two
// connections do not interleave in the record.
void FakeDiscordPeer::serve() {
    for (;;) {
        pollfd waits[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents) return;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int index;
        {
            std::lock_guard lock(mutex_);
            index = static_cast<int>(record_.connections.size());
            record_.connections.push_back({Clock::now(), std::nullopt});
        }
        changed_.notify_all();
        serve_connection(fd, index);
        close(fd);
    }
}

// Reads one frame; false when the launcher closed its end or the peer stops.
bool FakeDiscordPeer::read_frame(int fd, std::uint32_t& opcode, std::string& body) {
    // A stream keeps no frame borders: the eight header bytes may come as three and then five, so
    // this loops until count bytes are in. A count of zero succeeds without touching the socket.
    auto read_exact = [&](char* into, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            pollfd waits[2] = {{fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (waits[1].revents) return false;
            const ssize_t n = recv(fd, into + done, count - done, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    unsigned char header[8];
    if (!read_exact(reinterpret_cast<char*>(header), 8)) return false;
    opcode = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
    const std::uint32_t length =
        header[4] | (header[5] << 8) | (header[6] << 16) | (static_cast<std::uint32_t>(header[7]) << 24);
    // A body of 65,536 bytes is still accepted. A longer one is left unread, so the next header
    // could not be found and the connection has to end.
    if (length > 65536) {
        violation("a frame body of " + std::to_string(length) + " bytes");
        return false;
    }
    body.assign(length, '\0');
    return read_exact(body.data(), length);
}

void FakeDiscordPeer::serve_connection(int fd, int index) {
    std::uint32_t opcode = 0;
    std::string body;
    bool greeted = false;
    std::optional<json> ping_sent;
    std::optional<json> awaiting_answer;  // the request whose answer waits for the pong
    while (read_frame(fd, opcode, body)) {
        note_frame(opcode, body, index);
        // With exceptions off, a bad body gives a discarded value; a throw here would leave the
        // thread's function and terminate the process.
        const json value = json::parse(body, nullptr, false);
        if (!greeted) {
            greeted = true;
            const std::string expected = json{{"client_id", options_.client_id}, {"v", 1}}.dump();
            // The bytes are compared, not the parsed values: for the client id 42 the body must be
            // {"client_id":"42","v":1}, and one extra space is a violation. The chosen reply is
            // sent even then.
            if (opcode != kHandshake || body != expected) violation("handshake " + body + " instead of " + expected);
            switch (options_.handshake) {
            case Handshake::ready:
                send_frame(fd, kFrame, {{"cmd", "DISPATCH"}, {"data", {{"v", 1}}}, {"evt", "READY"}});
                break;
            case Handshake::not_ready:
                send_frame(fd, kFrame, {{"cmd", "DISPATCH"}, {"data", {{"v", 1}}}, {"evt", "HELLO"}});
                break;
            case Handshake::no_answer:
                break;
            }
            continue;
        }
        if (opcode == kPong) {
            // The mismatch is pushed directly because violation() would lock mutex_ a second time.
            std::lock_guard lock(mutex_);
            if (ping_sent && value == *ping_sent) {
                ++record_.pongs_matched;
            } else {
                record_.violations.push_back("pong " + body + " does not match the ping");
            }
        } else if (opcode != kFrame) {
            violation("unexpected opcode " + std::to_string(opcode));
            continue;
        }
        changed_.notify_all();
        // Any pong lets the held answer go, matching or not; a mismatch shows up in the
        // violations.
        if (opcode == kPong) {
            if (awaiting_answer) {
                send_frame(fd, kFrame,
                           {{"cmd", "SET_ACTIVITY"}, {"data", json::object()}, {"evt", nullptr},
                            {"nonce", member(*awaiting_answer, "nonce")}});
                awaiting_answer.reset();
            }
            continue;
        }
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            answer = options_.answer;
        }
        if (answer == Answer::ping_first && value.is_object()) {
            ping_sent = json{{"nonce", "ping-" + std::to_string(index)}, {"v", {1, 2, "três"}}};
            send_frame(fd, kPing, *ping_sent);
            awaiting_answer = value;
            continue;
        }
        answer_request(fd, value);
    }
    {
        std::lock_guard lock(mutex_);
        // Reached when the client closes, but also after an oversize frame, a receive error or a
        // stop, so the time marks the end of service in those cases too.
        record_.connections[static_cast<std::size_t>(index)].closed = Clock::now();
    }
    changed_.notify_all();
}

void FakeDiscordPeer::answer_request(int fd, const json& request) {
    const json nonce = member(request, "nonce");
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        answer = options_.answer;
    }
    const json accepted = {{"cmd", "SET_ACTIVITY"}, {"data", json::object()}, {"evt", nullptr}, {"nonce", nonce}};
    switch (answer) {
    case Answer::accept:
    case Answer::ping_first:
        send_frame(fd, kFrame, accepted);
        break;
    case Answer::close:
        send_frame(fd, kClose, {{"code", 1000}, {"message", "closing"}});
        break;
    case Answer::error:
        send_frame(fd, kFrame,
                   {{"cmd", "SET_ACTIVITY"}, {"data", {{"code", 4000}, {"message", "bad"}}}, {"evt", "ERROR"},
                    {"nonce", nonce}});
        break;
    case Answer::wrong_cmd:
        send_frame(fd, kFrame, {{"cmd", "GET_GUILD"}, {"data", json::object()}, {"evt", nullptr}, {"nonce", nonce}});
        break;
    case Answer::no_answer:
        break;
    case Answer::empty_body:
        write_all(fd, frame_bytes(kFrame, ""));
        break;
    case Answer::oversize_body: {
        // A valid JSON text one byte over the cap.
        std::string body = "\"" + std::string(65535, 'a') + "\"";
        write_all(fd, frame_bytes(kFrame, body));
        break;
    }
    case Answer::non_json:
        write_all(fd, frame_bytes(kFrame, "{\"nonce\":"));
        break;
    case Answer::mismatched:
        for (int i = 0; i < 8; ++i) {
            // Differs from the accepted answer in the nonce alone, other-0 to other-7, so a client
            // that goes by cmd would take the wrong frame.
            json other = accepted;
            other["nonce"] = "other-" + std::to_string(i);
            send_frame(fd, kFrame, other);
        }
        send_frame(fd, kFrame, accepted);
        break;
    }
}

// The check comes before the push, so a test that waits for a request to appear finds the
// violations from check_request already recorded. It runs without the lock, which check_request
// takes itself.
void FakeDiscordPeer::note_frame(std::uint32_t opcode, std::string body, int index) {
    Frame frame{opcode, std::move(body), json(), Clock::now(), index};
    frame.value = json::parse(frame.body, nullptr, false);
    if (opcode == kFrame) check_request(frame);
    {
        std::lock_guard lock(mutex_);
        record_.frames.push_back(std::move(frame));
    }
    changed_.notify_all();
}

void FakeDiscordPeer::check_request(const Frame& frame) {
    const json& value = frame.value;
    if (value.is_discarded()) return violation("a body that is not JSON: " + frame.body);
    // nlohmann::json writes compact JSON with sorted keys: the form required.
    if (value.dump() != frame.body) violation("not compact JSON with sorted keys: " + frame.body);
    if (member(value, "cmd") != "SET_ACTIVITY") return violation("not SET_ACTIVITY: " + frame.body);
    if (!is_nonce(member(value, "nonce"))) return violation("nonce is not 43 URL-safe Base64 characters: " + frame.body);
    {
        std::lock_guard lock(mutex_);
        const auto& nonce = member(value, "nonce").get_ref<const std::string&>();
        // nonces_ belongs to the peer and not to a connection, so a nonce used again after a
        // reconnect is found as well.
        if (std::find(nonces_.begin(), nonces_.end(), nonce) != nonces_.end()) {
            record_.violations.push_back("nonce used twice: " + nonce);
        }
        nonces_.push_back(nonce);
    }
    const json& args = member(value, "args");
    // activity may be null, so its presence is asked by contains(). The parser stores whole
    // numbers without a sign as unsigned, so a pid of -1 or 12.0 fails.
    if (!args.is_object() || args.size() != 2 || !args.contains("activity") || !member(args, "pid").is_number_unsigned()) {
        return violation("args without an activity and a process id: " + frame.body);
    }
    const json& activity = member(args, "activity");
    if (activity.is_null()) return;
    const json& start = member(member(activity, "timestamps"), "start");
    if (!start.is_number_unsigned() || activity != game_activity(start)) {
        violation("unexpected activity: " + activity.dump());
    }
}

void FakeDiscordPeer::violation(std::string text) {
    {
        std::lock_guard lock(mutex_);
        record_.violations.push_back(std::move(text));
    }
    changed_.notify_all();
}

}  // namespace nolt::fakeworld
