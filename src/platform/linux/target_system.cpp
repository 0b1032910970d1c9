/*
 * Selects the Linux x64 description as this build's install target.
 */
#include "platform/target_system.hpp"

namespace nolt::platform {

const TargetSystem& game_target_system() { return kLinuxX64; }

}  // namespace nolt::platform
