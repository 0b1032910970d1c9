// What the presence reads of the game state.
#pragma once
#include <cstdint>
#include <optional>

namespace nolt::discord_presence {

// The game's start (milliseconds since the epoch) while it runs; none while
// it does not run, has no start time, or its state cannot be read.
std::optional<std::uint64_t> running_game_start();

}  // namespace nolt::discord_presence
