// The command frame: finding a command by its exact name, decoding its
// arguments, running it on the calling thread (synchronous) or on the blocking
// pool (asynchronous), and answering the call exactly once.
#pragma once
#include "app/arguments.hpp"
#include "app/ipc.hpp"
#include "app/window_control.hpp"
#include "core/result.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace nolt::app {

// The asynchronous runtime's own answer for a task that stopped on an
// unexpected failure; commands with a text of their own answer that instead.
inline constexpr std::string_view kTaskFailed = "task failed: the command stopped on an unexpected failure";

// The channel a call is answered through. The first answer wins; a Reply
// dropped unanswered (a task that never ran) answers its fallback text, so
// the page never waits forever.
class Reply {
public:
    explicit Reply(ReplySink sink, std::string fallback = std::string(kTaskFailed));
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    void send(Result<nlohmann::ordered_json> answer);
    void set_fallback(std::string text) { fallback_ = std::move(text); }
    bool answered() const { return answered_.load(); }

private:
    ReplySink sink_;
    std::string fallback_;
    std::atomic<bool> answered_{false};
};

// One call as the shell hands it over, owned by whoever holds it.
struct Call {
    std::string name;
    nlohmann::json args;  // a binary value means the call carried raw bytes
    std::string window_label;
    std::string webview_label;
    std::shared_ptr<WindowControl> window;  // none outside a real window
    Reply reply;
};

// What a command handler sees of its call besides the arguments.
struct CallContext {
    std::string_view name;
    std::string window_label;
    std::shared_ptr<WindowControl> window;
};

using CommandValue = Result<nlohmann::ordered_json>;
// The blocking body of an asynchronous command; what it owns (a queue hold, a
// busy flag) is released when it ends or when it is dropped without running.
using BlockingBody = std::move_only_function<CommandValue()>;

// Synchronous: runs and answers on the calling thread.
using SyncHandler = CommandValue (*)(const CallContext& call, const Args& args);
// Asynchronous: the command task's quick checks; hands back the body that the
// frame runs on the blocking pool, or the answer when a check refuses.
using TaskHandler = Result<BlockingBody> (*)(const CallContext& call, Args args);

enum class CommandKind : std::uint8_t { synchronous, asynchronous };

struct CommandSpec {
    std::string_view name;
    CommandKind kind;
    std::span<const ArgSpec> args;
    // Answer when the body stops on an unexpected failure; empty: kTaskFailed.
    std::string_view failure_text;
    SyncHandler sync = nullptr;
    TaskHandler task = nullptr;
};

// Hands `call` to the command of `table` whose name equals the call's name
// byte for byte, and returns true; the handler then owns the call. Returns
// false and leaves the call untouched when no name matches.
bool dispatch_in(std::span<const CommandSpec> table, Call& call);

// dispatch_in over the program's command table.
bool dispatch_command(Call& call);

}  // namespace nolt::app
