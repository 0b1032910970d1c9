// The process id and the wall clock, as temporary names need them, and the
// process's heap.
#pragma once
#include "core/result.hpp"

#include <cstdint>

namespace nolt::platform {

std::uint32_t current_process_id();
// Whether a process with this id exists now (ids are reused, so an id alone
// proves no more than that).
bool process_exists(std::uint32_t pid);

struct UnixTime {
    std::uint64_t seconds = 0;      // since 1970-01-01 00:00 UTC
    std::uint32_t nanoseconds = 0;  // 0 .. 999'999'999
};

// The wall clock; fails with the clock's error text when it reads before 1970.
Result<UnixTime> unix_time_now();

// Gives the pages of freed heap memory back to the system, after a burst of
// allocations whose memory will not be needed again soon.
void release_free_heap();

}  // namespace nolt::platform
