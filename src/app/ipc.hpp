// The one entry for command messages from the page, used alike by the window
// shell and the test harness.
#pragma once
#include "core/result.hpp"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::app {

class WindowControl;

// The origin of the program's own embedded pages: the only pages that count
// as local for the command permissions. The local host name over http(s)
// does not: this shell serves nothing there, so whatever answers on it is
// not the program's page.
inline constexpr std::string_view kLocalPageOrigin = "nolt://localhost";

// The answer to a message whose invoke key is missing or wrong.
inline constexpr std::string_view kInvalidInvokeKey = "Invalid invoke key";

struct IpcMessage {
    std::string key;           // the per-run invoke key the caller presented
    std::string name;          // command name
    nlohmann::json args;       // argument object (a binary value: the call carried raw bytes)
    std::string origin;        // the calling page's origin, e.g. "nolt://localhost"
    std::string window_label;  // e.g. "main"
    std::string webview_label = {};                  // the calling web view's label, if it has one
    std::shared_ptr<WindowControl> window = {};      // the calling window, when a real one calls
};

// Called exactly once per message, from whichever thread answers: for a
// refused call or a synchronous command before handle_ipc_message returns, on
// the calling thread; for an asynchronous command later, from the pool.
using ReplySink = std::function<void(Result<nlohmann::ordered_json>)>;

// Checks the key and the permissions, then dispatches. Never blocks on a
// command body: asynchronous commands answer later from the pool.
void handle_ipc_message(IpcMessage message, ReplySink reply);

// The answer to arguments that are not a JSON object, the same for every command.
std::string arguments_not_an_object_message(std::string_view name);

// The key drawn for this run: 16 random bytes in Z85, 20 characters.
const std::string& invoke_key();

// Whether the page at `origin` is one of the program's own pages.
bool is_local_page_origin(std::string_view origin);

}  // namespace nolt::app
