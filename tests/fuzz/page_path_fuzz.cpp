// Fuzzes the resolver that maps a request of the window's page scheme to a
// file of the embedded table: it answers a file of the table or the start
// page, never anything else, and a request naming a table file exactly (with
// any query or fragment) gets that file; one without escapes gets the file it
// names, its ".html" or "/index.html" page, or the start page.
#include "app/page_files.hpp"
#include "fuzz_support.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using nolt::fuzz::require;
using namespace nolt::app;

namespace {

constexpr std::array<EmbeddedFile, 5> kFiles = {{
    {"/assets/app.js", "text/javascript", {}, 0},
    {"/assets/a b.css", "text/css", {}, 0},
    {"/index.html", "text/html", {}, 0},
    {"/settings/index.html", "text/html", {}, 0},
    {"/zażółć.html", "text/html", {}, 0},
}};
const PageTable kTable{kFiles, {}, {}};

}  // namespace

// The build's own table is not part of this target.
const PageTable& nolt::app::embedded_page_table() { return kTable; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const std::string path = resolve_page_path(kTable, request);
    require(find_table_file(kTable, path) != nullptr);
    const std::size_t end = std::min(request.find_first_of("?#"), request.size());
    const std::string_view bare = request.substr(0, end);
    if (bare.find('%') == std::string_view::npos && find_table_file(kTable, bare)) require(path == bare);
    if (bare.find('%') == std::string_view::npos && path != "/index.html") {
        // Without escapes the answer is the request itself or one of its two
        // page forms.
        std::string p(bare);
        if (p.ends_with('/')) p.pop_back();
        if (!p.starts_with('/')) p.insert(p.begin(), '/');
        require(path == p || path == p + ".html" || path == p + "/index.html");
    }
    return 0;
}
