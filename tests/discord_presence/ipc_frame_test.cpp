/*
 * Drives write_ipc_frame and read_ipc_frame against a pipe played from memory, so that partial
 * transfers, pauses and errors come in a fixed order. A frame is an eight-byte header, opcode then
 * body length, both little-endian, followed by a JSON body. Once the script is used up, reads keep
 * returning one idle result and writes go through in chunks. Deadlines use the real steady clock
 * and waiting really sleeps, so the timing checks measure elapsed time.
 */
#include "discord_presence/ipc_frame.hpp"

#include <deque>
#include <thread>
#include <gtest/gtest.h>

namespace nolt::discord_presence {
namespace {

using nlohmann::json;
using platform::PipeStep;
using platform::PipeTransfer;
using Clock = std::chrono::steady_clock;

// A pipe played from a script: each read takes the next step (bytes, or a
// step without bytes); writes are collected, or answered from their own script.
class ScriptedPipe : public platform::PipeChannel {
public:
    // For writes only the step is used; for reads the bytes count only when the step is "moved".
    struct Step {
        PipeStep step;
        std::string bytes;
    };
    std::deque<Step> reads;
    bool at_end = false;  // once the script is used up: the stream's end instead of "not ready"
    std::deque<Step> writes;  // empty: every write moves up to `write_chunk` bytes
    bool never_writable = false;
    std::size_t write_chunk = 1 << 20;
    std::string written;
    int waits = 0;

    PipeTransfer read_some(std::span<char> into) override {
        if (reads.empty()) return {at_end ? PipeStep::nothing : PipeStep::would_block, 0};
        Step& next = reads.front();
        if (next.step != PipeStep::moved) {
            const auto step = next.step;
            reads.pop_front();
            return {step, 0};
        }
        // A read smaller than the step takes its front part and leaves the rest for the next read,
        // so one step can hold both header and body.
        const std::size_t n = std::min(into.size(), next.bytes.size());
        std::copy_n(next.bytes.begin(), n, into.begin());
        next.bytes.erase(0, n);
        if (next.bytes.empty()) reads.pop_front();
        return {PipeStep::moved, n};
    }
    PipeTransfer write_some(std::span<const char> from) override {
        if (never_writable) return {PipeStep::would_block, 0};
        if (!writes.empty()) {
            // A scripted "moved" falls through to the real write below; any other result uses up
            // one call and stores nothing.
            const auto step = writes.front().step;
            writes.pop_front();
            if (step != PipeStep::moved) return {step, 0};
        }
        const std::size_t n = std::min(from.size(), write_chunk);
        written.append(from.data(), n);
        return {PipeStep::moved, n};
    }
    // A pipe that never becomes ready waits out the whole limit, as poll would.
    void wait_ready(bool, std::chrono::milliseconds limit) override {
        ++waits;
        // Sleeping lets the caller's deadline come closer; returning at once would make its loop
        // spin.
        std::this_thread::sleep_for(limit);
    }
};

std::string header(std::uint32_t opcode, std::uint32_t length) {
    std::string out;
    for (std::uint32_t v : {opcode, length}) {
        // Lowest byte first: a length of 25 becomes 19 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

Deadline soon() { return Clock::now() + std::chrono::seconds(2); }

TEST(IpcFrameWrite, WritesHeaderAndCompactSortedBodyAcrossPartialWrites) {
    ScriptedPipe pipe;
    pipe.write_chunk = 3;
    // The writer has to outlast both steps and resume where it stopped, or the bytes compared
    // below would be doubled or missing.
    pipe.writes = {{PipeStep::would_block, ""}, {PipeStep::nothing, ""}};
    const json value = {{"v", 1}, {"client_id", "1234567890123456789"}, {"a", {{"z", nullptr}, {"b", "ż"}}}};
    ASSERT_TRUE(write_ipc_frame(pipe, kOpHandshake, value, soon()));
    // nlohmann::json keeps objects in a sorted map, so the keys come out in this order whatever
    // the order above.
    const std::string body = R"({"a":{"b":"ż","z":null},"client_id":"1234567890123456789","v":1})";
    EXPECT_EQ(pipe.written, header(0, static_cast<std::uint32_t>(body.size())) + body);
}

TEST(IpcFrameWrite, FailsAtOnceOnABrokenPipeAndAtTheDeadlineWhenBlocked) {
    ScriptedPipe broken;
    broken.writes = {{PipeStep::broken, ""}};
    // The deadline is two seconds away, so finishing in under one shows that a broken pipe is not
    // retried until then.
    const auto started = Clock::now();
    EXPECT_EQ(write_ipc_frame(broken, kOpFrame, json::object(), soon()).error(), kDiscordUnavailable);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));

    ScriptedPipe blocked;
    blocked.never_writable = true;
    EXPECT_FALSE(write_ipc_frame(blocked, kOpFrame, json::object(), Clock::now() + std::chrono::milliseconds(60)));
    EXPECT_GT(blocked.waits, 0);
    EXPECT_TRUE(blocked.written.empty());
}

TEST(IpcFrameWrite, RefusesBodiesOverTheCapAndTextsThatAreNotUtf8) {
    ScriptedPipe pipe;
    // A JSON string of n characters is n + 2 bytes.
    EXPECT_TRUE(write_ipc_frame(pipe, kOpFrame, std::string(kMaxIpcBody - 2, 'x'), soon()));
    EXPECT_EQ(pipe.written.size(), kIpcHeaderSize + kMaxIpcBody);
    EXPECT_FALSE(write_ipc_frame(pipe, kOpFrame, std::string(kMaxIpcBody - 1, 'x'), soon()));
    EXPECT_FALSE(write_ipc_frame(pipe, kOpFrame, std::string("\xff\xfe"), soon()));
}

TEST(IpcFrameRead, ReadsAFrameDeliveredInPiecesWithPausesAndAGoneAwayPeerInBetween) {
    ScriptedPipe pipe;
    const std::string body = R"({"evt":"READY","n":[1,2]})";
    // The cut after five bytes falls inside the length field. The body still follows the "broken"
    // step, so the reader must treat that step as a pause, whereas the writer gives up on it.
    pipe.reads = {{PipeStep::moved, header(1, static_cast<std::uint32_t>(body.size())).substr(0, 5)},
                  {PipeStep::would_block, ""},
                  {PipeStep::moved, header(1, static_cast<std::uint32_t>(body.size())).substr(5)},
                  {PipeStep::nothing, ""},
                  {PipeStep::broken, ""},
                  {PipeStep::moved, body}};
    const auto frame = read_ipc_frame(pipe, soon());
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->opcode, 1u);
    EXPECT_EQ(frame->body, json::parse(body));
}

TEST(IpcFrameRead, RefusesBadLengthsAndBodies) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    const std::string biggest = "\"" + std::string(kMaxIpcBody - 2, 'q') + "\"";
    // In the trailing-bytes case the length matches "1 2x" exactly, so it is the JSON parse that
    // has to refuse it. The accepted cases carry opcodes 3 and 7: the reader hands an opcode on
    // without judging it.
    const Case cases[] = {
        {"empty body", header(1, 0), false},
        {"one byte over the cap", header(1, kMaxIpcBody + 1) + std::string(kMaxIpcBody + 1, ' '), false},
        {"length near 2^32", header(1, 0xFFFFFFFFu), false},
        {"not JSON", header(1, 4) + "nope", false},
        {"trailing bytes in the body", header(1, 4) + "1 2x", false},
        {"a body of exactly the cap", header(3, kMaxIpcBody) + biggest, true},
        {"a one-byte body", header(7, 1) + "5", true},
    };
    for (const auto& c : cases) {
        ScriptedPipe pipe;
        pipe.reads = {{PipeStep::moved, c.bytes}};
        const auto frame = read_ipc_frame(pipe, soon());
        EXPECT_EQ(frame.has_value(), c.ok) << c.name;
        if (!frame) {
            EXPECT_EQ(frame.error(), kDiscordUnavailable) << c.name;
        }
    }
}

TEST(IpcFrameRead, AHardErrorFailsAtOnceAndASilentPeerAtTheDeadline) {
    ScriptedPipe failing;
    // The header breaks off before its eight bytes, and then "failed" must end the read instead of
    // being waited out.
    failing.reads = {{PipeStep::moved, "\x01\x00"}, {PipeStep::failed, ""}};
    const auto started = Clock::now();
    EXPECT_FALSE(read_ipc_frame(failing, soon()));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));

    // A peer that has gone away reads as nothing until the deadline passes.
    ScriptedPipe gone;
    gone.at_end = true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(100);
    EXPECT_FALSE(read_ipc_frame(gone, deadline));
    // Returning earlier would mean that the reader took an idle pipe for a failed one.
    EXPECT_GE(Clock::now(), deadline);
}

TEST(IpcFrameRead, AnExpiredDeadlineReadsNothing) {
    ScriptedPipe pipe;
    pipe.reads = {{PipeStep::moved, header(1, 2) + "{}"}};
    // The deadline has passed before the call, so even bytes that are ready must not come back as
    // a frame.
    EXPECT_FALSE(read_ipc_frame(pipe, Clock::now() - std::chrono::milliseconds(1)));
    EXPECT_EQ(pipe.reads.size(), 1u);
}

}  // namespace
}  // namespace nolt::discord_presence
