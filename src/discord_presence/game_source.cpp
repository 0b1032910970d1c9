#include "discord_presence/game_source.hpp"

#include "game_launch/game_state.hpp"

namespace nolt::discord_presence {

std::optional<std::uint64_t> running_game_start() {
    const auto status = game_launch::game_status_snapshot();
    if (!status || status->state != game_launch::kStateRunning) return std::nullopt;
    return status->started_at;
}

}  // namespace nolt::discord_presence
