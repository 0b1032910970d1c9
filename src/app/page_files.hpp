// The page files carried inside the program: a table of Brotli-compressed
// files made at build time, and the answer to one request for a page file.
#pragma once
#include "app/csp.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nolt::app {

struct EmbeddedFile {
    std::string_view path;          // absolute, e.g. "/index.html"
    std::string_view content_type;  // e.g. "text/html"
    std::span<const unsigned char> brotli;
    std::size_t size;               // length once decompressed
};

struct PageHashSources {
    std::string_view path;  // an HTML file of the table
    std::span<const std::string_view> sources;
};

struct PageTable {
    std::span<const EmbeddedFile> files;  // in ascending order of path
    std::span<const std::string_view> global_hash_sources;  // belong to every HTML page
    std::span<const PageHashSources> page_hash_sources;
};

// The table embedded at build time (the page build, or the stand-in page
// when the checkout has no page build).
const PageTable& embedded_page_table();

// The file stored under exactly `path`, or nullptr.
const EmbeddedFile* find_table_file(const PageTable& table, std::string_view path);

// The bytes of `file`, decompressed anew.
Result<std::string> decompress_page_file(const EmbeddedFile& file);

// The decompressed bytes of the embedded file at exactly `path`, if any.
std::optional<std::string> find_page_file(std::string_view path);

// The table path that answers a request path: query and fragment dropped, one
// trailing "/" removed, percent escapes decoded; then the path, path + ".html",
// path + "/index.html", and finally "/index.html".
std::string resolve_page_path(const PageTable& table, std::string_view request_path);

// The global hash sources followed by those of `html_path`.
std::vector<std::string> page_hash_sources(const PageTable& table, std::string_view html_path);

struct PageResponse {
    int status = 200;
    std::string path;          // the table path that answered
    std::string content_type;
    std::string body;          // always the whole file
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
};

// The answer to one request of a page for `request_path` (the raw path of the
// request, percent escapes undecoded): the whole file, its content type,
// "Access-Control-Allow-Origin" with `origin` (left out when empty) and, for
// an HTML file, the policy header built from `policy`.
PageResponse serve_page_request(const PageTable& table, const Policy& policy, std::string_view request_path,
                                std::string_view origin);

// serve_page_request over the embedded table and the release policy of the
// settings in force.
PageResponse serve_embedded_page(std::string_view request_path, std::string_view origin);

}  // namespace nolt::app
