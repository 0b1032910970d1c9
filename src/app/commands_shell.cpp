// The one command that acts on the calling window.
#include "app/command_handlers.hpp"

#include <string>
#include <string_view>

namespace nolt::app::commands {
namespace {

// A call that does not come from a web view with a window of its own.
constexpr std::string_view kNotAWindow = "current webview is not a WebviewWindow";

}  // namespace

// Answers the window's new state: the opposite of what the window reports now,
// never a remembered state, since anything may have changed it in between.
CommandValue nolt_toggle_fullscreen(const CallContext& call, const Args&) {
    if (!call.window) return fail(std::string(kNotAWindow));
    NOLT_TRY(const bool fullscreen, call.window->is_fullscreen());
    NOLT_TRY_VOID(call.window->set_fullscreen(!fullscreen));
    return nlohmann::ordered_json(!fullscreen);
}

}  // namespace nolt::app::commands
