/*
 * Builds the main GTK window around one WebKit view and offers commands a guarded handle to it.
 * The constructor sets everything up without showing it, and open then loads the start page and
 * shows the window as the configuration asks. Closing runs along one path: the page's close
 * destroys the window, and the window's destroy signal ends the GTK main loop. Weak pointers to
 * the window turn null when it goes, so later calls through the handle or set_icon fail with an
 * error.
 */
#include "shell/main_window.hpp"

#include "app/navigation_guard.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace nolt::shell {
namespace {

constexpr std::string_view kWindowGone = "the window is closing";
constexpr std::string_view kNotShown = "the window is not shown";
constexpr std::string_view kWrongThread = "the window can only be changed from the main thread";

// The window as commands may use it. Calls arrive on the main thread (the
// full-screen command is synchronous); the GTK window may be gone by then.
class GtkWindowControl final : public app::WindowControl {
public:
    // GLib stores the address of the window_ field, so this object must stay at one place in
    // memory for its whole life.
    explicit GtkWindowControl(GtkWindow* window) : window_(window) {
        g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
    ~GtkWindowControl() override {
        // Without this, GLib would later write null into the memory of a deleted object. A null
        // field means the window went first and nothing is registered any more.
        if (window_) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }

    Result<bool> is_fullscreen() override {
        NOLT_TRY(GdkWindow * surface, shown_surface());
        return (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }

    // This only asks the window manager for the change; success does not mean the state has
    // switched, and is_fullscreen may give the old answer for a while.
    Result<void> set_fullscreen(bool fullscreen) override {
        NOLT_TRY_VOID(shown_surface());
        if (fullscreen) {
            gtk_window_fullscreen(window_);
        } else {
            gtk_window_unfullscreen(window_);
        }
        return {};
    }

private:
    // The gate for both commands. The thread test comes first because the field and GTK may be
    // touched on the main thread only. A window being destroyed can still have a non-null pointer,
    // and one not yet realized has no GdkWindow, so each gets its own check.
    Result<GdkWindow*> shown_surface() const {
        if (!g_main_context_is_owner(g_main_context_default())) return fail(std::string(kWrongThread));
        if (!window_ || gtk_widget_in_destruction(GTK_WIDGET(window_))) return fail(std::string(kWindowGone));
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
        if (!surface) return fail(std::string(kNotShown));
        return surface;
    }

    GtkWindow* window_;
};

// The page's context menu keeps editing and copying only: nothing in it may
// open, save or navigate to another address.
gboolean keep_editing_items(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    static constexpr std::array kKept = {
        WEBKIT_CONTEXT_MENU_ACTION_COPY,           WEBKIT_CONTEXT_MENU_ACTION_CUT,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE,          WEBKIT_CONTEXT_MENU_ACTION_DELETE,
        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,     WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
        WEBKIT_CONTEXT_MENU_ACTION_UNICODE,        WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
        WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
        WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,   WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    };
    // Removal changes the menu's own list, so the loop walks a copy; freeing that copy releases
    // the list nodes and not the items.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* node = items; node; node = node->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        // Works as an allow list: custom items, separators and any stock action not named above
        // are removed as well.
        if (std::find(kKept.begin(), kKept.end(), action) == kKept.end()) webkit_context_menu_remove(menu, item);
    }
    g_list_free(items);
    // TRUE tells WebKit to show no menu, which avoids an empty popup when nothing was kept.
    return webkit_context_menu_get_n_items(menu) == 0;
}

// The caller owns the returned settings object and must unref it. The list of names and values has
// to end with the null pointer.
WebKitSettings* web_view_settings() {
    return webkit_settings_new_with_settings(
        "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
        "allow-top-navigation-to-data-urls", FALSE, "enable-back-forward-navigation-gestures", FALSE,
#ifdef NOLT_TEST_HOOKS
        // Test runs read the page's console in the program's output.
        "enable-write-console-messages-to-stdout", TRUE,
#endif
        nullptr);
}

void on_web_view_close(WebKitWebView*, GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

// The pixbuf borrows the pixels and does not copy them, so the icon's data must outlive every
// reference to it, including the one a window keeps. The caller owns the returned reference.
Result<GdkPixbuf*> icon_pixbuf(const app::WindowIcon& icon) {
    // Four bytes for each pixel, so a 32x32 icon must have exactly 4,096. A negative side would
    // wrap in this cast, but the test for sides below 1 refuses it.
    const auto expected = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
    if (icon.width < 1 || icon.height < 1 || icon.rgba.size() != expected) {
        return fail("icon of " + std::to_string(icon.width) + "x" + std::to_string(icon.height) + " pixels has " +
                    std::to_string(icon.rgba.size()) + " bytes of pixel data");
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                 icon.height, icon.width * 4, nullptr, nullptr);
    if (!pixbuf) return fail(std::string("the icon's pixel buffer could not be made"));
    return pixbuf;
}

MainWindow::MainWindow(const app::WindowConfig& config, WebKitWebContext* web_context,
                       WebKitUserContentManager* content, bool automation)
    : config_(config) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // Clears window_ when GTK destroys the window, which set_icon relies on to notice that it is
    // gone.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_set_title(window_, std::string(config.title).c_str());
    gtk_window_set_default_size(window_, config.width, config.height);
    GdkGeometry limits{};
    limits.min_width = config.min_width;
    limits.min_height = config.min_height;
    // The flag names the only fields GTK reads from the structure, so the zeroed rest sets no
    // limit.
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window_, config.resizable);
    gtk_window_set_decorated(window_, config.decorated);
    gtk_window_set_position(window_, config.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);

    WebKitSettings* settings = web_view_settings();
    // Built with g_object_new because the context, the content manager and the automation flag can
    // be set only during construction.
    web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                             content, "settings", settings, "is-controlled-by-automation",
                                             automation ? TRUE : FALSE, nullptr));
    // The view holds its own reference to the settings by now.
    g_object_unref(settings);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    // Commands may drop the last copy on a pool thread; the window's weak
    // pointer is only touched on the main thread.
    control_ = std::shared_ptr<GtkWindowControl>(new GtkWindowControl(window_), [](GtkWindowControl* control) {
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                delete static_cast<GtkWindowControl*>(data);
                return G_SOURCE_REMOVE;
            },
            control, nullptr);
    });

    g_signal_connect(web_view_, "context-menu", G_CALLBACK(keep_editing_items), nullptr);
    // The window is passed as the handler's data, so a close asked for by the page destroys the
    // whole window and not just the view.
    g_signal_connect(web_view_, "close", G_CALLBACK(on_web_view_close), window_);
    // Ends the main loop however the window was destroyed, by the user or by the page.
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

}

void MainWindow::open() {
    const app::WindowConfig& config = config_;
    webkit_web_view_load_uri(web_view_, std::string(app::kStartPageUrl).c_str());
    // GTK remembers both requests for a window not yet on screen, so it first appears in the
    // wanted state.
    if (config.maximized) gtk_window_maximize(window_);
    if (config.fullscreen) gtk_window_fullscreen(window_);
    // With visible off the page still loads but nothing is shown, and the focused setting has no
    // effect.
    if (config.visible) {
        gtk_widget_show_all(GTK_WIDGET(window_));
        if (config.focused) gtk_window_present(window_);
    }
}

Result<void> MainWindow::set_icon(const app::WindowIcon& icon) {
    if (!window_) return fail(std::string(kWindowGone));
    NOLT_TRY(GdkPixbuf * pixbuf, icon_pixbuf(icon));
    gtk_window_set_icon(window_, pixbuf);
    // Drops only this function's reference; the window keeps its own, and with it the need for the
    // icon's pixels.
    g_object_unref(pixbuf);
    return {};
}

}  // namespace nolt::shell
