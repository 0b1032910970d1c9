// The program's window: a GTK window holding the web view that shows the
// embedded page.
#pragma once
#include "app/config.hpp"
#include "app/context.hpp"
#include "app/window_control.hpp"
#include "core/result.hpp"

#include <memory>
#include <webkit2/webkit2.h>

namespace nolt::shell {

class MainWindow {
public:
    // Makes the window of `config` with a web view of `web_context`. Closing it
    // ends the event loop.
    MainWindow(const app::WindowConfig& config, WebKitWebContext* web_context, WebKitUserContentManager* content,
               bool automation);

    // Starts loading the start page and shows the window as configured.
    void open();

    const app::WindowConfig& config() const { return config_; }
    WebKitWebView* web_view() const { return web_view_; }
    // Null once the window has been destroyed.
    GtkWindow* window() const { return window_; }
    // The window as the commands see it; it fails once the window is gone.
    std::shared_ptr<app::WindowControl> control() const { return control_; }

    // Shows `icon` as the window's icon.
    Result<void> set_icon(const app::WindowIcon& icon);

private:
    app::WindowConfig config_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    std::shared_ptr<app::WindowControl> control_;
};

// A pixel buffer that shows `icon` (borrowing its pixels), or the reason it cannot.
Result<GdkPixbuf*> icon_pixbuf(const app::WindowIcon& icon);

}  // namespace nolt::shell
