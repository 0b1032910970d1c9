// The game releases the launcher supports: 1.20.x and 1.21.x.
#pragma once
#include <string_view>

namespace nolt {

inline constexpr const char* kUnsupportedGameVersionMessage = "Obsługiwane są wersje 1.20.x i 1.21.x.";

// Exactly "1.20" or "1.21", or either followed by '.' and one to three ASCII
// digits. Callers word their own refusal.
bool is_supported_game_version(std::string_view version);

}  // namespace nolt
