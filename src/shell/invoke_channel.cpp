/*
 * Carries messages from the page to the command handler and returns each answer to the page.
 * open_invoke_channel installs the script and the signal handler, and attach_invoke_window fills
 * in the window details that on_message adds to each message. Both reach the same Channel, stored
 * on the content manager. The answer may be produced on another thread, so a shared PendingReply
 * keeps the WebKit reply alive and passes the delivery and its own release to the main context.
 */
#include "shell/invoke_channel.hpp"

#include "app/command_envelope.hpp"
#include "app/ipc.hpp"
#include "app/shell_bridge.hpp"
#include "app/navigation_guard.hpp"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>
#include <expected>
#include <string_view>

namespace nolt::shell {
namespace {

// Its fields stay empty until attach_invoke_window runs; messages read before that carry an empty
// origin and label and no window.
struct Channel {
    WebKitWebView* web_view = nullptr;
    std::string window_label;
    std::shared_ptr<app::WindowControl> window;
};

// Creates the Channel on first use and ties its life to the content manager, which deletes it
// through the destroy callback. It lives on the heap because GLib keeps the address of its
// web_view field as a weak pointer.
Channel& channel_of(WebKitUserContentManager* content) {
    static const GQuark key = g_quark_from_static_string("nolt-invoke-channel");
    auto* channel = static_cast<Channel*>(g_object_get_qdata(G_OBJECT(content), key));
    if (!channel) {
        channel = new Channel();
        g_object_set_qdata_full(G_OBJECT(content), key, channel, [](gpointer owned) { delete static_cast<Channel*>(owned); });
    }
    return *channel;
}

// A message waiting for its answer. WebKit objects are touched on the main
// thread only, so the answer and the release both go through the main context.
class PendingReply {
public:
    // WebKit only lends the reply and the context to the signal handler, so each gets its own
    // reference here to outlast it.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
        : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(js_);
    }

    // Can be called from any thread. On the thread that owns the main context the delivery runs at
    // once; otherwise it is queued there. The Delivery holds a share of the pending reply until
    // the destroy callback deletes it, so the reply cannot vanish while queued.
    static void answer(std::shared_ptr<PendingReply> pending, std::string envelope) {
        struct Delivery {
            std::shared_ptr<PendingReply> pending;
            std::string envelope;
        };
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto& delivery = *static_cast<Delivery*>(data);
                JSCValue* value = jsc_value_new_string(delivery.pending->js_, delivery.envelope.c_str());
                webkit_script_message_reply_return_value(delivery.pending->reply_, value);
                // The value created above is owned here, and returning it to the page does not
                // give that reference away.
                g_object_unref(value);
                return G_SOURCE_REMOVE;
            },
            new Delivery{std::move(pending), std::move(envelope)},
            [](gpointer data) { delete static_cast<Delivery*>(data); });
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* js_;
};

// The last owner of a pending reply may be a pool thread: the release is
// handed to the main context.
std::shared_ptr<PendingReply> make_pending(WebKitScriptMessageReply* reply, JSCContext* js) {
    // The custom deleter replaces a plain delete, which would unref WebKit objects on whichever
    // thread dropped the last share.
    return std::shared_ptr<PendingReply>(new PendingReply(reply, js), [](PendingReply* pending) {
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                delete static_cast<PendingReply*>(data);
                return G_SOURCE_REMOVE;
            },
            pending, nullptr);
    });
}

// Raw bytes sent as the arguments become a binary value, so the argument
// decoders can say the call carried a bytes payload.
std::optional<nlohmann::json> binary_arguments(JSCValue* message) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    // The property getter returns a new reference even for a missing "args", hence the unref
    // before the return.
    JSCValue* args = jsc_value_object_get_property(message, "args");
    std::optional<nlohmann::json> binary;
    gsize length = 0;
    const guint8* data = nullptr;
    if (jsc_value_is_typed_array(args)) {
        data = static_cast<const guint8*>(jsc_value_typed_array_get_data(args, &length));
    } else if (jsc_value_is_array_buffer(args)) {
        data = static_cast<const guint8*>(jsc_value_array_buffer_get_data(args, &length));
    }
    // The type is tested again because an empty array may have no data pointer. With a length of 0
    // it still becomes an empty binary value, not an absent one.
    if (data || jsc_value_is_typed_array(args) || jsc_value_is_array_buffer(args)) {
        binary = nlohmann::json::binary(std::vector<std::uint8_t>(data, data + length));
    }
    g_object_unref(args);
    return binary;
}

// The message as the core's entry takes it, or the envelope's fault.
std::expected<app::IpcMessage, std::string> read_message(JSCValue* value, const Channel& channel) {
    gchar* text = jsc_value_to_json(value, 0);
    // The conversion gives no text for a value JSON cannot express, such as undefined; "null" is
    // then parsed, so the envelope reader reports the fault.
    auto envelope = app::read_command_envelope(text ? std::string_view(text) : std::string_view("null"));
    g_free(text);
    if (!envelope) return std::unexpected(std::move(envelope.error().message));
    app::IpcMessage message;
    message.key = std::move(envelope->key);
    message.name = std::move(envelope->name);
    message.args = std::move(envelope->args);
    // Must follow the assignment from the envelope: JSON text shows a typed array as an ordinary
    // object, and the raw bytes replace that form.
    if (auto binary = binary_arguments(value)) message.args = std::move(*binary);
    // The origin is taken from the web view's current address, not from anything the message says
    // about itself.
    const char* uri = channel.web_view ? webkit_web_view_get_uri(channel.web_view) : nullptr;
    message.origin = uri ? app::origin_of(uri) : "";
    message.window_label = channel.window_label;
    message.webview_label = channel.window_label;
    message.window = channel.window;
    return message;
}

// Returns TRUE on both paths to tell WebKit the message is handled, although the answer may come
// later. The callback holds its own share of the pending reply for that time.
gboolean on_message(WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    const Channel& channel = channel_of(content);
    auto pending = make_pending(reply, jsc_value_get_context(value));
    auto message = read_message(value, channel);
    if (!message) {
        PendingReply::answer(pending, app::reply_envelope(fail(std::move(message.error()))));
        return TRUE;
    }
    app::handle_ipc_message(std::move(*message), [pending](Result<nlohmann::ordered_json> answer) {
        PendingReply::answer(pending, app::reply_envelope(answer));
    });
    return TRUE;
}

}  // namespace

void open_invoke_channel(WebKitUserContentManager* content, const std::string& invoke_script) {
    // The list of allowed addresses ends with a null pointer. Together with the top-frame setting
    // it keeps the script out of other pages and out of embedded frames.
    static const gchar* const kOwnPages[] = {"nolt://localhost/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(invoke_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnPages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    const std::string signal = std::string("script-message-with-reply-received::") + app::kInvokeHandlerName;
    // Connected before the handler is registered, so no message can arrive while nobody listens.
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, app::kInvokeHandlerName, nullptr);
}

void attach_invoke_window(WebKitUserContentManager* content, WebKitWebView* web_view, std::string window_label,
                          std::shared_ptr<app::WindowControl> window) {
    Channel& channel = channel_of(content);
    // The weak pointer of an earlier view must go before the field is reused; otherwise the end of
    // that old view would clear the new one's pointer.
    if (channel.web_view) g_object_remove_weak_pointer(G_OBJECT(channel.web_view), reinterpret_cast<gpointer*>(&channel.web_view));
    channel.web_view = web_view;
    g_object_add_weak_pointer(G_OBJECT(web_view), reinterpret_cast<gpointer*>(&channel.web_view));
    channel.window_label = std::move(window_label);
    channel.window = std::move(window);
}

}  // namespace nolt::shell
