#include "app/dispatch.hpp"

#include "app/command_table.hpp"
#include "core/task_runtime.hpp"

#include <utility>

namespace nolt::app {
namespace {

std::string failure_text_of(const CommandSpec& spec) {
    return std::string(spec.failure_text.empty() ? kTaskFailed : spec.failure_text);
}

CallContext context_of(const CommandSpec& spec, const Call& call) {
    return CallContext{spec.name, call.window_label, call.window};
}

void run_synchronous(const CommandSpec& spec, Call& call) {
    try {
        auto args = decode_arguments(spec.name, spec.args, call.args);
        if (!args) {
            call.reply.send(fail(std::move(args).error()));
            return;
        }
        call.reply.send(spec.sync(context_of(spec, call), *args));
    } catch (...) {
        call.reply.send(fail(failure_text_of(spec)));
    }
}

// The command task: decode, quick checks, then the blocking body. Task and
// body share one pool thread, so the task never blocks anything else.
void run_task(const CommandSpec& spec, Call& call) {
    try {
        auto args = decode_arguments(spec.name, spec.args, call.args);
        if (!args) {
            call.reply.send(fail(std::move(args).error()));
            return;
        }
        auto body = spec.task(context_of(spec, call), std::move(*args));
        if (!body) {
            call.reply.send(fail(std::move(body).error()));
            return;
        }
        CommandValue answer = (*body)();
        // Whatever the body holds goes before the answer, so a caller that
        // acts on the answer finds the hold and busy flags already free.
        *body = nullptr;
        call.reply.send(std::move(answer));
    } catch (...) {
        call.reply.send(fail(failure_text_of(spec)));
    }
}

void start_task(const CommandSpec& spec, Call& call) {
    call.reply.set_fallback(failure_text_of(spec));
    auto owned = std::make_shared<Call>(std::move(call));
    try {
        tasks::spawn_blocking([&spec, owned] { run_task(spec, *owned); });
    } catch (...) {
        // The pool could not take the task; its Reply answers the failure text.
        owned->reply.send(fail(failure_text_of(spec)));
    }
}

}  // namespace

Reply::Reply(ReplySink sink, std::string fallback) : sink_(std::move(sink)), fallback_(std::move(fallback)) {}

Reply::Reply(Reply&& other) noexcept
    : sink_(std::move(other.sink_)), fallback_(std::move(other.fallback_)), answered_(other.answered_.load()) {
    other.sink_ = nullptr;
    other.answered_.store(true);
}

Reply::~Reply() {
    if (answered_.load()) return;
    try {
        send(fail(fallback_));
    } catch (...) {
        // A sink that throws while the call is being dropped has nobody left to tell.
    }
}

void Reply::send(Result<nlohmann::ordered_json> answer) {
    if (answered_.exchange(true) || !sink_) return;
    sink_(std::move(answer));
}

bool dispatch_in(std::span<const CommandSpec> table, Call& call) {
    for (const auto& spec : table) {
        if (spec.name != call.name) continue;
        if (spec.kind == CommandKind::synchronous) {
            run_synchronous(spec, call);
        } else {
            start_task(spec, call);
        }
        return true;
    }
    return false;
}

bool dispatch_command(Call& call) { return dispatch_in(command_table(), call); }

}  // namespace nolt::app
