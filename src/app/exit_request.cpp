/*
 * Keeps one process-wide handler in an atomic, so a request from another thread sees either none
 * or the one stored.
 */
#include "app/exit_request.hpp"

#include <atomic>

namespace nolt::app {
namespace {

std::atomic<ExitHandler> exit_handler{nullptr};

}  // namespace

void set_exit_handler(ExitHandler handler) { exit_handler.store(handler); }

bool request_exit(int exit_code) {
    const ExitHandler handler = exit_handler.load();
    if (!handler) return false;
    handler(exit_code);
    return true;
}

}  // namespace nolt::app
