// The modpack install's progress record as other subsystems read it: its state
// word is empty before any install, then "running", "done", "error" or
// "cancelled".
#pragma once
#include "core/guarded.hpp"

#include <string>

namespace nolt::pack_install {

struct PackProgress {
    std::string state;
};

inline Guarded<PackProgress>& pack_progress_state() { return process_wide<PackProgress>(); }

// A copy of the record; the empty record when its lock was abandoned.
inline PackProgress pack_progress_snapshot() { return pack_progress_state().snapshot("").value_or(PackProgress{}); }

}  // namespace nolt::pack_install
