// A stand-in for the local Discord client: a Unix stream socket server at
// {folder}/discord-ipc-{n} that records every frame it receives and checks
// what the launcher sends (the handshake, compact JSON with sorted keys, a
// fresh 43-character nonce per request, the activity's shape). Its answers
// are switched per test, to play every way the client may misbehave.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nolt::fakeworld {

class FakeDiscordPeer {
public:
    using Clock = std::chrono::steady_clock;

    // The answer to a handshake.
    enum class Handshake { ready, not_ready, no_answer };
    // The answer to a set-activity request.
    enum class Answer {
        accept,         // the client's own answer: the same nonce, "SET_ACTIVITY"
        ping_first,     // a ping first, then (once the pong matches) the answer
        close,          // a close frame
        error,          // the right nonce with evt "ERROR"
        wrong_cmd,      // the right nonce with another cmd
        no_answer,      // nothing at all
        empty_body,     // a frame of length 0
        oversize_body,  // a frame of length 65,537
        non_json,       // a body that is not JSON
        mismatched,     // eight frames with other nonces, then the right answer
    };

    struct Frame {
        std::uint32_t opcode = 0;
        std::string body;
        nlohmann::json value;  // discarded when the body is not JSON
        Clock::time_point at;
        int connection = 0;  // index into connections
    };
    struct Connection {
        Clock::time_point opened;
        std::optional<Clock::time_point> closed;  // when the launcher closed its end
    };
    struct Record {
        std::vector<Frame> frames;
        std::vector<Connection> connections;
        std::vector<std::string> violations;  // what the launcher sent wrong
        int pongs_matched = 0;
    };

    struct Options {
        std::filesystem::path folder;
        int pipe_number = 3;
        std::string client_id;  // the application id the handshake must carry
        Handshake handshake = Handshake::ready;
        Answer answer = Answer::accept;
    };

    explicit FakeDiscordPeer(Options options);
    ~FakeDiscordPeer();
    FakeDiscordPeer(const FakeDiscordPeer&) = delete;
    FakeDiscordPeer& operator=(const FakeDiscordPeer&) = delete;

    void set_answer(Answer answer);
    Record record() const;
    // Waits until `done` holds for the record; false when `limit` runs out first.
    bool wait_until(const std::function<bool(const Record&)>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // The set-activity requests received, in order, and of those the ones
    // showing the game and the ones clearing it.
    static std::vector<Frame> activity_requests(const Record& record);
    static bool is_clear(const Frame& frame);

private:
    void serve();
    void serve_connection(int fd, int index);
    bool read_frame(int fd, std::uint32_t& opcode, std::string& body);
    void note_frame(std::uint32_t opcode, std::string body, int index);
    void check_request(const Frame& frame);
    void violation(std::string text);
    void answer_request(int fd, const nlohmann::json& request);

    Options options_;
    std::filesystem::path path_;
    int listen_fd_ = -1;
    int stop_fd_ = -1;
    std::thread server_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Record record_;
    std::vector<std::string> nonces_;
};

}  // namespace nolt::fakeworld
