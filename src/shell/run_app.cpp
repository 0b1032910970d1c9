#include "shell/run_app.hpp"

#include "app/context.hpp"
#include "app/exit_request.hpp"
#include "app/ipc.hpp"
#include "app/navigation_guard.hpp"
#include "app/queue_phases.hpp"
#include "app/run_app.hpp"
#include "app/shell_bridge.hpp"
#include "core/app_paths.hpp"
#include "shell/invoke_channel.hpp"
#include "shell/main_window.hpp"
#include "shell/navigation.hpp"
#include "shell/options.hpp"
#include "shell/page_scheme.hpp"
#include "shell/setup_app.hpp"

#include <atomic>
#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace nolt::shell {
namespace {

constexpr std::string_view kNoDisplay = "the window system cannot be reached (is DISPLAY set?)";
constexpr std::string_view kForcedContextFailure = "context creation was made to fail for a test";

// Everything the running shell holds. Made once and never destroyed: worker
// threads may still use the process when the window closes.
struct Shell {
    Options options;
    std::string invoke_script;
    std::vector<app::NavigationPlugin> plugins;
    app::AppContext context;
    WebKitWebContext* web_context = nullptr;
    std::vector<MainWindow*> windows;
};

// The loop ends with 0 when the window closes, or with the code of an exit
// that was asked for (by an update install that succeeded).
std::atomic<int> loop_exit_code{0};

void end_loop_with(int exit_code) {
    loop_exit_code.store(exit_code);
    g_idle_add([](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

// Web storage persists in the application folder; the cache in the user's cache.
Result<WebKitWebsiteDataManager*> website_data_manager() {
    NOLT_TRY(const std::filesystem::path app_dir, app_local_data_dir());
    std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / app::app_identity().identifier;
#ifdef NOLT_TEST_HOOKS
    if (const std::string dir = settings().local_data_dir; !dir.empty()) cache = std::filesystem::path(dir) / "cache";
#endif
    const std::string data_dir = (app_dir / "webview").string();
    const std::string cache_dir = (cache / "webview").string();
    return webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                           cache_dir.c_str(), nullptr);
}

WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer data) {
    const auto& shell = *static_cast<const Shell*>(data);
    return shell.windows.empty() ? nullptr : shell.windows.front()->web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "nolt-client");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), data);
}

// Step 6: the window system, the web context with its page scheme, downloads
// and (in test builds, on request) automation.
Result<void> build_shell(Shell& shell, int& argc, char**& argv) {
    const app::Identity identity = shell.context.config.identity;
    g_set_prgname(std::string(identity.identifier).c_str());
    g_set_application_name(std::string(identity.product_name).c_str());
    if (!gtk_init_check(&argc, &argv)) return fail(std::string(kNoDisplay));
#ifndef NOLT_TEST_HOOKS
    // The web engine opens a remote inspector when these are set; the
    // release program is never driven or inspected from outside.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
#endif
    NOLT_TRY(WebKitWebsiteDataManager * data, website_data_manager());
    shell.web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    if (shell.options.automation) {
        webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
        g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
    }
    register_page_scheme(shell.web_context, shell.context);
    handle_downloads(shell.web_context);
    if (shell.context.default_window_icon) {
        if (auto pixbuf = icon_pixbuf(*shell.context.default_window_icon)) {
            gtk_window_set_default_icon(*pixbuf);
            g_object_unref(*pixbuf);
        }
    }
    return {};
}

// Step 7, on the loop's first turn: the configured windows open, then setup_app runs.
gboolean open_windows_then_set_up(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    for (const app::WindowConfig& config : shell.context.config.windows) {
        if (!config.create_at_start) continue;
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        open_invoke_channel(content, shell.invoke_script);
        auto* window = new MainWindow(config, shell.web_context, content, shell.options.automation);
        g_object_unref(content);
        guard_navigation(window->web_view(), shell.plugins);
        attach_invoke_window(content, window->web_view(), std::string(config.label), window->control());
        window->open();
        shell.windows.push_back(window);
    }
    setup_app(shell.windows, app::window_icon());
    return G_SOURCE_REMOVE;
}

}  // namespace

void run_app(int argc, char** argv) {
    auto& shell = *new Shell();
    shell.options = read_options(argc, argv);
    app::register_queue_phases();

    // The shell's builder: the run's invoke key, rendered into the page script.
    shell.invoke_script = app::render_invoke_script(app::invoke_key());
    // The program's one plugin comes first, before anything of the shell's own.
    shell.plugins.push_back(app::kNavigationPlugin);

    const bool fail_context = shell.options.fail_context;
    auto context = app::create_context_on_thread([fail_context]() -> Result<app::AppContext> {
        if (fail_context) return fail(std::string(kForcedContextFailure));
        return app::build_app_context(app::embedded_page_table());
    });
    if (!context) {
        app::end_with_fatal_line(app::context_failure_line(context.error()), app::context_failure_exit_code(context.error()));
    }
    shell.context = std::move(*context);

    if (auto built = build_shell(shell, argc, argv); !built) {
        app::end_with_fatal_line(std::string(app::kShellFailure) + ": " + built.error(), app::kFatalStartExitCode);
    }
    app::set_exit_handler(end_loop_with);
    g_idle_add(open_windows_then_set_up, &shell);
    gtk_main();
    app::end_process(loop_exit_code.load());
}

}  // namespace nolt::shell
