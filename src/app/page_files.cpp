/*
 * Answers page requests from a table of Brotli-compressed files held in memory. A request path is
 * reduced to a table entry, the entry is decompressed, and the response headers are built around
 * it; HTML pages also get a content security policy carrying their own script hashes. A path that
 * matches nothing gets the start page instead of an error, so status 500 is left for a missing
 * start page or a damaged entry.
 */
#include "app/page_files.hpp"

#include "core/url.hpp"

#include <algorithm>
#include <brotli/decode.h>

namespace nolt::app {
namespace {

constexpr std::string_view kStartPage = "/index.html";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Valid UTF-8 passes unchanged; each maximal invalid sequence becomes one
// U+FFFD, as a browser's decoder does.
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        int needed = 0;
        // These bounds apply to the first continuation byte only. The special cases rule out
        // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            // Stray continuation bytes and leads that can never start a valid sequence are
            // replaced one by one.
            out += kReplacementCharacter;
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        int seen = 0;
        while (seen < needed && next < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[next]);
            if (byte < lower || byte > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++next;
            ++seen;
        }
        if (seen == needed) {
            out.append(bytes.substr(i, next - i));
        } else {
            out += kReplacementCharacter;
        }
        // The byte that broke a sequence is not consumed but read again as a lead: E2 82 41
        // becomes one U+FFFD followed by "A".
        i = next;
    }
    return out;
}

}  // namespace

const EmbeddedFile* find_table_file(const PageTable& table, std::string_view path) {
    // The binary search needs `table.files` sorted by path in byte order; an entry out of order
    // could be missed.
    const auto found = std::lower_bound(table.files.begin(), table.files.end(), path,
                                        [](const EmbeddedFile& file, std::string_view p) { return file.path < p; });
    return (found != table.files.end() && found->path == path) ? &*found : nullptr;
}

Result<std::string> decompress_page_file(const EmbeddedFile& file) {
    std::string out(file.size, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written. Comparing it
    // with the recorded size catches output that ends early, which would otherwise leave trailing
    // zero bytes.
    std::size_t decoded = out.size();
    const auto status = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &decoded,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
        return fail("embedded page file is damaged: " + std::string(file.path));
    }
    return out;
}

// Takes an exact table path, with no fallback to the start page. An absent file and a damaged one
// look the same to the caller.
std::optional<std::string> find_page_file(std::string_view path) {
    const EmbeddedFile* file = find_table_file(embedded_page_table(), path);
    if (!file) return std::nullopt;
    auto bytes = decompress_page_file(*file);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::string resolve_page_path(const PageTable& table, std::string_view request_path) {
    // The query and fragment are cut before percent-decoding, so an encoded "%3F" stays part of
    // the path. Without either, min() turns npos into the full length.
    std::string_view raw = request_path.substr(0, std::min(request_path.find_first_of("?#"), request_path.size()));
    if (raw.ends_with('/')) raw.remove_suffix(1);
    std::string path = utf8_lossy(percent_decode(raw));
    if (path.empty()) return std::string(kStartPage);
    if (path.starts_with('/')) path.erase(0, 1);
    // An exact match wins over the added endings: "/about" tries "/about", then "/about.html",
    // then "/about/index.html".
    for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
        if (find_table_file(table, candidate)) return candidate;
    }
    return std::string(kStartPage);
}

std::vector<std::string> page_hash_sources(const PageTable& table, std::string_view html_path) {
    std::vector<std::string> sources(table.global_hash_sources.begin(), table.global_hash_sources.end());
    for (const PageHashSources& page : table.page_hash_sources) {
        if (page.path == html_path) sources.insert(sources.end(), page.sources.begin(), page.sources.end());
    }
    return sources;
}

PageResponse serve_page_request(const PageTable& table, const Policy& policy, std::string_view request_path,
                                std::string_view origin) {
    PageResponse response;
    response.path = resolve_page_path(table, request_path);
    const EmbeddedFile* file = find_table_file(table, response.path);
    // `file` is null only when the table lacks even the start page, so past the check below it can
    // be dereferenced.
    auto body = file ? decompress_page_file(*file) : Result<std::string>(fail("no start page"));
    if (!body) {
        response.status = 500;
        return response;
    }
    response.body = std::move(*body);
    response.content_type = std::string(file->content_type);
    response.headers.emplace_back("Content-Type", response.content_type);
    if (!origin.empty()) response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    if (response.path.ends_with(".html")) {
        // Hashes are looked up by the resolved path, so a request that fell back to the start page
        // gets that page's hashes.
        response.headers.emplace_back("Content-Security-Policy",
                                      policy_header(policy, page_hash_sources(table, response.path)));
    }
    return response;
}

PageResponse serve_embedded_page(std::string_view request_path, std::string_view origin) {
    return serve_page_request(embedded_page_table(), release_policy(settings()), request_path, origin);
}

}  // namespace nolt::app
