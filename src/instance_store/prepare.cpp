/*
 * Stores a profile, or while the game is busy compares it with the stored one, then lists the
 * instance.
 */
#include "instance_store/prepare.hpp"

#include "game_launch/game_state.hpp"
#include "instance_store/store.hpp"

namespace nolt::instance_store {

Result<InstanceInfo> prepare_instance(const std::filesystem::path& game_root, const Profile& profile, bool game_busy) {
    if (game_busy) {
        NOLT_TRY(const Profile stored, read_instance_profile(game_root, profile.id));
        // Equality covers all five fields, so even a changed `ram` is refused.
        if (stored != profile) return fail(std::string(game_launch::kCloseGameFirst));
    } else {
        NOLT_TRY_VOID(store_instance(game_root, profile));
    }
    return inspect_instance(game_root, profile.id);
}

}  // namespace nolt::instance_store
