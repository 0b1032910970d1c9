/*
 * Steers WebKit signals so that the web view stays on addresses the plugins allow.
 * guard_navigation hooks one view: the page's own blob becomes a download, a refused or new-window
 * request is dropped, and a local-host address is swapped for its page address. handle_downloads
 * hooks the web context, where a started download, including one made by the navigation hook, must
 * pass an origin check before it gets a destination.
 */
#include "shell/navigation.hpp"

#include "app/download_name.hpp"
#include "app/ipc.hpp"
#include "app/navigation_guard.hpp"

#include <cstdio>
#include <string>

namespace nolt::shell {
namespace {

// The span borrows the plugin list, so the array must stay in place while the view can still ask;
// growing a vector behind it could move the elements.
struct Guard {
    std::span<const app::NavigationPlugin> plugins;
};

bool plugins_allow(const Guard& guard, std::string_view url) {
    for (const app::NavigationPlugin& plugin : guard.plugins) {
        if (!plugin.allow(url)) return false;
    }
    return true;
}

// TRUE tells WebKit that the decision was made here; FALSE leaves it to the default handling.
gboolean decide_navigation(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer data) {
    // A response decision is a different type, so it must not reach the navigation cast below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    const auto& guard = *static_cast<const Guard*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view url = uri ? uri : "";

    // A file the page made and offers for saving: saved, never shown.
    if (app::is_own_blob_url(url)) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !plugins_allow(guard, url)) {
        webkit_policy_decision_ignore(decision);
#ifdef NOLT_TEST_HOOKS
        // Test builds name each refusal, so window tests can wait for it.
        std::fprintf(stderr, "NOLT refused navigation: %.*s\n", static_cast<int>(url.size()), url.data());
#endif
        return TRUE;
    }
    // The local host name reaches the same pages, which live under the scheme.
    if (const auto page = app::page_url_for_local_host(url)) {
        // The fresh load raises decide-policy again, so the plugins judge the replacement address
        // too.
        webkit_policy_decision_ignore(decision);
        webkit_web_view_load_uri(view, page->c_str());
        return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

std::filesystem::path download_folder() {
    // GLib returns null when no such folder is configured; the string belongs to GLib and must not
    // be freed.
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean choose_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
    const std::filesystem::path folder = download_folder();
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::filesystem::path target = app::free_download_path(folder, suggested_name ? suggested_name : "");
    // If another file takes the chosen name before the download is written, the download fails
    // rather than replacing it.
    webkit_download_set_allow_overwrite(download, FALSE);
    gchar* target_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (!target_uri) {
        webkit_download_cancel(download);
        return TRUE;
    }
    webkit_download_set_destination(download, target_uri);
    g_free(target_uri);
    return TRUE;
}

void admit_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const std::string_view url = uri ? uri : "";
    if (!app::is_own_blob_url(url) && app::origin_of(url) != app::kLocalPageOrigin) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(choose_destination), nullptr);
}

}  // namespace

// The closure owns the guard: its destroy callback deletes it when the handler goes away with the
// view.
void guard_navigation(WebKitWebView* web_view, std::span<const app::NavigationPlugin> plugins) {
    auto* guard = new Guard{plugins};  // lives as long as the web view
    g_signal_connect_data(web_view, "decide-policy", G_CALLBACK(decide_navigation), guard,
                          [](gpointer owned, GClosure*) { delete static_cast<Guard*>(owned); },
                          static_cast<GConnectFlags>(0));
    g_signal_connect(web_view, "create", G_CALLBACK(refuse_new_window), nullptr);
}

void handle_downloads(WebKitWebContext* web_context) {
    g_signal_connect(web_context, "download-started", G_CALLBACK(admit_download), nullptr);
}

}  // namespace nolt::shell
