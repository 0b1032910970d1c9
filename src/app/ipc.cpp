#include "app/ipc.hpp"

#include "app/dispatch.hpp"
#include "app/invoke_key.hpp"
#include "app/permissions.hpp"

namespace nolt::app {
namespace {

// Command names are short; a longer name is cut where it is echoed back.
constexpr std::size_t kShownNameBytes = 64;

std::string shown_name(std::string_view name) {
    if (name.size() <= kShownNameBytes) return std::string(name);
    std::size_t cut = kShownNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
    return std::string(name.substr(0, cut)) + "…";
}

}  // namespace

std::string arguments_not_an_object_message(std::string_view name) {
    return "invalid args for command `" + shown_name(name) + "`: the arguments must be a JSON object";
}

bool is_local_page_origin(std::string_view origin) { return origin == kLocalPageOrigin; }

void handle_ipc_message(IpcMessage message, ReplySink reply) {
    if (!constant_time_equal(message.key, invoke_key())) {
        reply(fail(std::string(kInvalidInvokeKey)));
        return;
    }
    const bool local = is_local_page_origin(message.origin);
    if (!is_command_allowed(permission_tables(), message.name, message.window_label, message.webview_label, local)) {
        reply(fail("Command " + shown_name(message.name) + " not allowed by ACL"));
        return;
    }
    // A binary value stands for raw bytes, which the argument decoders answer.
    if (!message.args.is_object() && !message.args.is_binary()) {
        reply(fail(arguments_not_an_object_message(message.name)));
        return;
    }
    Call call{std::move(message.name),         std::move(message.args),   std::move(message.window_label),
              std::move(message.webview_label), std::move(message.window), Reply(std::move(reply))};
    // Granted names that no handler answers: the shell's own core commands,
    // none of which this program serves, and any program name without a handler.
    if (!dispatch_command(call)) call.reply.send(fail("Command " + shown_name(call.name) + " not found"));
}

}  // namespace nolt::app
