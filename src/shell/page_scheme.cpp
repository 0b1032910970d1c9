#include "shell/page_scheme.hpp"

#include "app/ipc.hpp"
#include "app/navigation_guard.hpp"
#include "core/url.hpp"

#include <libsoup/soup.h>
#include <string>

namespace nolt::shell {
namespace {

void refuse(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The origin of the window that asked, which the answer names as allowed.
std::string requesting_origin(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    std::string origin = uri ? app::origin_of(uri) : "";
    return origin.empty() ? std::string(app::kLocalPageOrigin) : origin;
}

void answer_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const app::AppContext*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto url = parse_url(uri ? uri : "");
    // Only the page host serves files; the navigation guard keeps the window there.
    if (!url || url->host != app::kPageHost || url->port) return refuse(request, "no such page host");
    const std::string path = url->pathname() + (url->query ? "?" + *url->query : "");

    app::PageResponse page =
        app::serve_page_request(*context.pages, context.config.security.release, path, requesting_origin(request));
    if (page.status != 200) return refuse(request, "the page file could not be read");

    const auto length = static_cast<gint64>(page.body.size());
    auto* body = new std::string(std::move(page.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, page.content_type.c_str());
    // Setting headers replaces the whole map, so the content type is in it too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_page_scheme(WebKitWebContext* web_context, const app::AppContext& context) {
    const std::string scheme(app::kPageScheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), answer_page_request,
                                           const_cast<app::AppContext*>(&context), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure: the page gets a secure context (crypto.randomUUID and the like).
    // CORS-enabled: the module script and stylesheet load with `crossorigin`.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace nolt::shell
