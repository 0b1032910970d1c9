// Where the program keeps its data: the application folder in the per-user
// local data folder, and the game root inside it.
#pragma once
#include "core/result.hpp"

#include <filesystem>

namespace nolt {

inline constexpr const char* kAppIdentifier = "dev.nolt.client";

// <local data folder>/dev.nolt.client: holds `minecraft` and `runtime`. Only
// computed; nothing is created or checked.
Result<std::filesystem::path> app_local_data_dir();

// <local data folder>/dev.nolt.client/minecraft. Only computed.
Result<std::filesystem::path> game_root_dir();

}  // namespace nolt
