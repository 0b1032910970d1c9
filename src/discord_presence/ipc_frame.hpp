// Frames of the Discord client's local IPC: a little-endian 32-bit opcode, a
// 32-bit body length, then a UTF-8 JSON body. Every transfer is bounded by a
// deadline; the non-blocking pipe is retried every 20 ms within it.
#pragma once
#include "core/result.hpp"
#include "platform/local_pipe.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace nolt::discord_presence {

enum IpcOpcode : std::uint32_t {
    kOpHandshake = 0,
    kOpFrame = 1,
    kOpClose = 2,
    kOpPing = 3,
    kOpPong = 4,
};

// The largest body either side may send.
inline constexpr std::size_t kMaxIpcBody = 65536;
inline constexpr std::size_t kIpcHeaderSize = 8;

// The one text of every failure of the presence.
inline constexpr const char* kDiscordUnavailable = "Integracja Discord niedostępna.";

using Deadline = std::chrono::steady_clock::time_point;

struct IpcFrame {
    std::uint32_t opcode = 0;
    nlohmann::json body;
};

// The body as sent: compact JSON with every object's keys in ascending byte
// order; fails for a value that cannot be written or a body over the cap.
Result<std::string> ipc_body_text(const nlohmann::json& value);

// Writes one whole frame before the deadline.
Result<void> write_ipc_frame(platform::PipeChannel& pipe, std::uint32_t opcode, const nlohmann::json& value,
                             Deadline deadline);

// Reads one frame: its header, a body of 1 to 65,536 bytes, which must parse as JSON.
Result<IpcFrame> read_ipc_frame(platform::PipeChannel& pipe, Deadline deadline);

// Fills `buffer` with exactly its size in bytes before the deadline. A peer
// that has gone away is noticed only when the deadline runs out.
Result<void> read_pipe_exact(platform::PipeChannel& pipe, std::span<char> buffer, Deadline deadline);

}  // namespace nolt::discord_presence
