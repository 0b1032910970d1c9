// The invoke channel: the page's command messages in, one answer each out.
#pragma once
#include "app/window_control.hpp"

#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace nolt::shell {

// Puts the invoke script with the run's key into the program's own pages of
// `content`, and answers its messages through handle_ipc_message.
void open_invoke_channel(WebKitUserContentManager* content, const std::string& invoke_script);

// Tells the channel which web view and window its messages come from.
void attach_invoke_window(WebKitUserContentManager* content, WebKitWebView* web_view, std::string window_label,
                          std::shared_ptr<app::WindowControl> window);

}  // namespace nolt::shell
