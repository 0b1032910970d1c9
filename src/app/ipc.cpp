#include "app/ipc.hpp"

#include "app/dispatch.hpp"
#include "app/invoke_key.hpp"
#include "app/permissions.hpp"

namespace nolt::app {

bool is_local_page_origin(std::string_view origin) { return origin == kLocalPageOrigin; }

void handle_ipc_message(IpcMessage message, ReplySink reply) {
    if (!constant_time_equal(message.key, invoke_key())) {
        reply(fail(std::string(kInvalidInvokeKey)));
        return;
    }
    const bool local = is_local_page_origin(message.origin);
    if (!is_command_allowed(permission_tables(), message.name, message.window_label, message.webview_label, local)) {
        reply(fail("Command " + message.name + " not allowed by ACL"));
        return;
    }
    Call call{std::move(message.name),         std::move(message.args),   std::move(message.window_label),
              std::move(message.webview_label), std::move(message.window), Reply(std::move(reply))};
    // Granted names that no handler answers: the shell's own core commands,
    // none of which this program serves, and any program name without a handler.
    if (!dispatch_command(call)) call.reply.send(fail("Command " + call.name + " not found"));
}

}  // namespace nolt::app
