// Waiting in tests for a state the program reports (a status, a file, a log
// line), polled until it holds or the time is up.
#pragma once
#include <chrono>
#include <thread>

namespace nolt::testing {

// True once `holds()` is true; false when `timeout` passes first.
template <class Condition>
bool wait_until(Condition&& holds, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (holds()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace nolt::testing
