#include "app/run_app.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <pthread.h>
#include <unistd.h>

namespace nolt::app {
namespace {

struct ContextJob {
    std::function<Result<AppContext>()> build;
    std::optional<Result<AppContext>> outcome;
};

void* run_context_job(void* raw) {
    auto* job = static_cast<ContextJob*>(raw);
    pthread_setname_np(pthread_self(), kContextThreadName);
    try {
        job->outcome = job->build();
    } catch (const std::exception& error) {
        job->outcome = fail(error.what());
    } catch (...) {
        job->outcome = fail("unexpected failure");
    }
    return nullptr;
}

// A cause must not break the one line it is written on.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::expected<AppContext, ContextFailure> create_context_on_thread(std::function<Result<AppContext>()> build,
                                                                   std::size_t stack) {
    ContextJob job{std::move(build), std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, run_context_job, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) return std::unexpected(ContextFailure{true, std::strerror(error)});
    pthread_join(thread, nullptr);
    if (!job.outcome || !*job.outcome) {
        return std::unexpected(ContextFailure{false, job.outcome ? job.outcome->error() : "no context"});
    }
    return std::move(**job.outcome);
}

std::string context_failure_line(const ContextFailure& failure) {
    const std::string_view head = failure.thread_not_started ? kThreadStartFailure : kContextFailure;
    return one_line(std::string(head) + ": " + failure.cause);
}

int context_failure_exit_code(const ContextFailure& failure) {
    return failure.thread_not_started ? kFatalStartExitCode : kContextFailureExitCode;
}

void end_with_fatal_line(std::string_view line, int exit_code) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    end_process(exit_code);
}

void end_process(int exit_code) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exit_code);
}

}  // namespace nolt::app
