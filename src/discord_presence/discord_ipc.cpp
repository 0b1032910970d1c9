#include "discord_presence/discord_ipc.hpp"

#include "core/random_token.hpp"
#include "discord_presence/ipc_frame.hpp"
#include "platform/system_info.hpp"

namespace nolt::discord_presence {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPipeCount = 10;
// Frames read for one answer before the exchange gives up.
constexpr int kAnswerFrames = 8;

bool is_text(const json& body, const char* key, std::string_view expected) {
    if (!body.is_object()) return false;
    const auto found = body.find(key);
    return found != body.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

// What one answer frame decides about the exchange.
enum class Verdict { accepted, refused, keep_reading };

Verdict judge_answer(platform::PipeChannel& pipe, const IpcFrame& frame, const std::string& nonce, Deadline deadline) {
    switch (frame.opcode) {
    case kOpFrame:
        if (!is_text(frame.body, "nonce", nonce)) return Verdict::keep_reading;
        if (is_text(frame.body, "evt", "ERROR")) return Verdict::refused;
        return is_text(frame.body, "cmd", "SET_ACTIVITY") ? Verdict::accepted : Verdict::refused;
    case kOpPing:
        return write_ipc_frame(pipe, kOpPong, frame.body, deadline) ? Verdict::keep_reading : Verdict::refused;
    case kOpClose:
        return Verdict::refused;
    default:
        return Verdict::keep_reading;
    }
}

}  // namespace

std::optional<platform::LocalPipe> connect_discord(const std::string& application_id,
                                                   const std::filesystem::path& pipe_folder) {
    const json handshake = {{"client_id", application_id}, {"v", 1}};
    for (int n = 0; n < kPipeCount; ++n) {
        auto pipe = platform::open_local_pipe("discord-ipc-" + std::to_string(n), pipe_folder);
        if (!pipe || !pipe->set_nonblocking()) continue;
        const Deadline deadline = Clock::now() + kExchangeTime;
        if (!write_ipc_frame(*pipe, kOpHandshake, handshake, deadline)) return std::nullopt;
        const auto answer = read_ipc_frame(*pipe, deadline);
        if (!answer) return std::nullopt;
        if (answer->opcode == kOpFrame && is_text(answer->body, "evt", "READY")) return pipe;
    }
    return std::nullopt;
}

json activity_request(std::optional<std::uint64_t> game_start_ms, std::uint32_t pid, std::string nonce) {
    json activity = nullptr;
    if (game_start_ms) {
        activity = {{"assets", {{"large_image", "nolt-logo"}, {"large_text", "NOLT Client"}}},
                    {"details", "Minecraft Java Edition"},
                    {"state", "Playing via NOLT"},
                    {"timestamps", {{"start", *game_start_ms / 1000}}}};
    }
    return {{"args", {{"activity", std::move(activity)}, {"pid", pid}}},
            {"cmd", "SET_ACTIVITY"},
            {"nonce", std::move(nonce)}};
}

Result<void> send_discord_activity(platform::PipeChannel& pipe, std::optional<std::uint64_t> game_start_ms) {
    const Deadline deadline = Clock::now() + kExchangeTime;
    const std::string nonce = random_token_b64();
    NOLT_TRY_VOID(write_ipc_frame(pipe, kOpFrame, activity_request(game_start_ms, platform::current_process_id(), nonce),
                                  deadline));
    for (int i = 0; i < kAnswerFrames; ++i) {
        NOLT_TRY(const IpcFrame frame, read_ipc_frame(pipe, deadline));
        switch (judge_answer(pipe, frame, nonce, deadline)) {
        case Verdict::accepted:
            return {};
        case Verdict::refused:
            return fail(kDiscordUnavailable);
        case Verdict::keep_reading:
            break;
        }
    }
    return fail(kDiscordUnavailable);
}

}  // namespace nolt::discord_presence
