// Preparing an instance from the page's profile and listing it.
#pragma once
#include "core/result.hpp"
#include "instance_store/listing.hpp"
#include "instance_store/profile.hpp"

#include <filesystem>

namespace nolt::instance_store {

// Stores `profile` and lists its folder. While the game is busy nothing is
// stored: only a profile equal to the stored one is accepted, and listed;
// any other answers "Najpierw zamknij Minecraft.".
Result<InstanceInfo> prepare_instance(const std::filesystem::path& game_root, const Profile& profile, bool game_busy);

}  // namespace nolt::instance_store
