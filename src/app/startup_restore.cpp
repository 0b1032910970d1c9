#include "app/startup_restore.hpp"

#include "account/restore.hpp"
#include "core/task_runtime.hpp"

#include <atomic>

namespace nolt::app {
namespace {

std::atomic<bool> startup_restore_done{false};

}  // namespace

bool startup_session_restore_task() {
    if (startup_restore_done.exchange(true)) return false;
    // Only the stored record's `auto` lets it go on; the page reads the
    // outcome from the account status.
    (void)account::restore_session(true);
    return true;
}

void start_startup_session_restore(std::function<void()> done) {
    tasks::spawn_blocking([done = std::move(done)] {
        startup_session_restore_task();
        if (done) done();
    });
}

}  // namespace nolt::app
