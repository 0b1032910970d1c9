#include "discord_presence/ipc_frame.hpp"

#include <algorithm>
#include <thread>
#include <vector>

namespace nolt::discord_presence {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRetryPause{20};

// Waits before the next try: up to 20 ms for the pipe to become ready, or a
// plain 20 ms when it has nothing to offer (a stream at its end reads ready
// at once, so waiting for it would spin).
void pause(platform::PipeChannel& pipe, platform::PipeStep step, bool for_write, Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const auto limit = std::clamp(left, std::chrono::milliseconds(0), kRetryPause);
    if (step == platform::PipeStep::would_block) {
        pipe.wait_ready(for_write, limit);
    } else {
        std::this_thread::sleep_for(limit);
    }
}

void put_u32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t get_u32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

Result<void> unavailable() { return fail(kDiscordUnavailable); }

}  // namespace

Result<std::string> ipc_body_text(const nlohmann::json& value) {
    std::string text;
    try {
        // nlohmann::json keeps object members in a std::map: ascending byte order.
        text = value.dump();
    } catch (const nlohmann::json::exception&) {
        return fail(kDiscordUnavailable);
    }
    if (text.size() > kMaxIpcBody) return fail(kDiscordUnavailable);
    return text;
}

Result<void> write_ipc_frame(platform::PipeChannel& pipe, std::uint32_t opcode, const nlohmann::json& value,
                             Deadline deadline) {
    NOLT_TRY(const std::string body, ipc_body_text(value));
    std::vector<char> frame(kIpcHeaderSize + body.size());
    put_u32(frame.data(), opcode);
    put_u32(frame.data() + 4, static_cast<std::uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), frame.begin() + kIpcHeaderSize);

    std::size_t done = 0;
    while (done < frame.size()) {
        if (Clock::now() >= deadline) return unavailable();
        const auto moved = pipe.write_some(std::span<const char>(frame).subspan(done));
        switch (moved.step) {
        case platform::PipeStep::moved:
            done += moved.bytes;
            break;
        case platform::PipeStep::nothing:
        case platform::PipeStep::would_block:
            pause(pipe, moved.step, true, deadline);
            break;
        case platform::PipeStep::broken:
        case platform::PipeStep::failed:
            return unavailable();
        }
    }
    return {};
}

Result<void> read_pipe_exact(platform::PipeChannel& pipe, std::span<char> buffer, Deadline deadline) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        if (Clock::now() >= deadline) return unavailable();
        const auto moved = pipe.read_some(buffer.subspan(done));
        switch (moved.step) {
        case platform::PipeStep::moved:
            done += moved.bytes;
            break;
        case platform::PipeStep::nothing:
        case platform::PipeStep::would_block:
        case platform::PipeStep::broken:
            pause(pipe, moved.step, false, deadline);
            break;
        case platform::PipeStep::failed:
            return unavailable();
        }
    }
    return {};
}

Result<IpcFrame> read_ipc_frame(platform::PipeChannel& pipe, Deadline deadline) {
    char header[kIpcHeaderSize];
    NOLT_TRY_VOID(read_pipe_exact(pipe, header, deadline));
    const std::uint32_t opcode = get_u32(header);
    const std::uint32_t length = get_u32(header + 4);
    if (length == 0 || length > kMaxIpcBody) return fail(kDiscordUnavailable);
    std::string body(length, '\0');
    NOLT_TRY_VOID(read_pipe_exact(pipe, body, deadline));
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) return fail(kDiscordUnavailable);
    return IpcFrame{opcode, std::move(value)};
}

}  // namespace nolt::discord_presence
