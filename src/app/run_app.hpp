// The window-free part of start-up: the context-creation thread and how a
// failed start ends the process.
#pragma once
#include "app/context.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace nolt::app {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "nolt-context";

// Fatal start-up texts; each is followed by ": " and the cause.
inline constexpr std::string_view kThreadStartFailure = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kShellFailure = "error while running NOLT Client";
inline constexpr std::string_view kContextFailure = "the generated application context failed during its creation";

inline constexpr int kContextFailureExitCode = 101;
inline constexpr int kFatalStartExitCode = 1;

struct ContextFailure {
    bool thread_not_started = false;
    std::string cause;
};

// Runs `build` on a thread of its own with an 8 MiB stack (or `stack` bytes)
// while the caller waits, and hands back what it built.
std::expected<AppContext, ContextFailure> create_context_on_thread(std::function<Result<AppContext>()> build,
                                                                   std::size_t stack = kContextThreadStack);

// The one standard-error line of a failed context and the process's exit code.
std::string context_failure_line(const ContextFailure& failure);
int context_failure_exit_code(const ContextFailure& failure);

// Writes `line` and a line break to standard error, then ends the process.
[[noreturn]] void end_with_fatal_line(std::string_view line, int exit_code);

// Ends the process at once with `exit_code`, standard streams flushed. Worker
// threads may still be running, so no destructor of a static runs.
[[noreturn]] void end_process(int exit_code);

}  // namespace nolt::app
