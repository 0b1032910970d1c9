// The one background restore of the remembered account session at start.
#pragma once
#include <functional>

namespace nolt::app {

// The task body: restores the remembered session in automatic mode the first
// time it runs in the process, and does nothing after that. The outcome is
// dropped; the page learns it from the account status. True when this call
// ran the restore.
bool startup_session_restore_task();

// Hands the task to the blocking pool and forgets it; `done`, when given,
// runs once the task has ended.
void start_startup_session_restore(std::function<void()> done = {});

}  // namespace nolt::app
