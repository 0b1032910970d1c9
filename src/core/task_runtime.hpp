// Threads of the core: the blocking pool that runs command bodies, and plainly
// named threads for long installs.
#pragma once
#include <functional>
#include <string>
#include <thread>

namespace nolt::tasks {

// Runs `body` on the blocking pool. The pool grows on demand up to a cap and
// queues beyond it, so a long body never starves a short one. Throws
// std::system_error only when no worker exists and none can be started.
void spawn_blocking(std::function<void()> body);

// Starts a thread under `name` (kept whole in the program's registry; the OS
// gets its first 15 bytes).
std::thread start_named_thread(std::string name, std::function<void()> body);

// The registered name of the calling thread, or "" for an unnamed one.
std::string current_thread_name();

// Workers of the blocking pool right now (for tests and diagnostics).
std::size_t blocking_pool_size();

}  // namespace nolt::tasks
