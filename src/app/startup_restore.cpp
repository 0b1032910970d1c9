#include "app/startup_restore.hpp"

#include "core/task_runtime.hpp"

#include <atomic>

namespace nolt::app {
namespace {

std::atomic<bool> startup_restore_done{false};

// Restores the remembered session only when its stored record allows an
// automatic restore. There is no account store in the program yet, so there
// is never a remembered session to restore.
void restore_remembered_session_automatically() {}

}  // namespace

bool startup_session_restore_task() {
    if (startup_restore_done.exchange(true)) return false;
    restore_remembered_session_automatically();
    return true;
}

void start_startup_session_restore() {
    tasks::spawn_blocking([] { startup_session_restore_task(); });
}

}  // namespace nolt::app
