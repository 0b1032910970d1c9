// The two exchanges with the local Discord client: the connection with its
// handshake, and one set-activity request.
#pragma once
#include "core/result.hpp"
#include "platform/local_pipe.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace nolt::discord_presence {

// The time each opened pipe gets for its handshake, and each activity
// exchange for its answer.
inline constexpr std::chrono::seconds kExchangeTime{2};

// Tries the pipes "discord-ipc-0" to "discord-ipc-9" in order and returns the
// first whose handshake is answered with "READY". A pipe that cannot be
// opened, or answers anything else, is passed over; a handshake that cannot
// be written or whose answer cannot be read ends the attempt.
std::optional<platform::LocalPipe> connect_discord(const std::string& application_id,
                                                   const std::filesystem::path& pipe_folder);

// The set-activity request: the game with its start (milliseconds since the
// epoch, sent in whole seconds) or, with none, the cleared activity.
nlohmann::json activity_request(std::optional<std::uint64_t> game_start_ms, std::uint32_t pid, std::string nonce);

// One set-activity exchange with a fresh nonce, answered within 2 seconds.
Result<void> send_discord_activity(platform::PipeChannel& pipe, std::optional<std::uint64_t> game_start_ms);

}  // namespace nolt::discord_presence
