/*
 * Wraps small system queries about processes, time and the heap.
 */
#include "platform/system_info.hpp"

#include <cerrno>
#include <csignal>
#include <limits>
#include <malloc.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

constexpr const char* kClockBeforeEpoch = "Zegar systemowy wskazuje czas sprzed 1970 roku.";

}  // namespace

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }

bool process_exists(std::uint32_t pid) {
    // To kill, 0 and negative ids mean process groups, so values that would become one are
    // refused.
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    // Signal 0 only checks; EPERM means the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Result<UnixTime> unix_time_now() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return fail(std::generic_category().message(errno));
    // Checked before the unsigned cast, which would turn -1 into a huge time.
    if (now.tv_sec < 0) return fail(kClockBeforeEpoch);
    return UnixTime{static_cast<std::uint64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

void release_free_heap() { ::malloc_trim(0); }

}  // namespace nolt::platform
