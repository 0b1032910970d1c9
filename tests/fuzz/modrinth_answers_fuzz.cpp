// Fuzzes the readers of Modrinth's answers: a document (any JSON) read as a
// search hit, a project icon and a file's CDN address must only ever yield
// what the rules allow.
#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/url.hpp"
#include "modrinth/api.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: a two-byte
// letter such as C3 A9 counts once.
bool is_scalar_count_at_most(const std::string& text, std::size_t count) {
    std::size_t scalars = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++scalars;
    return scalars <= count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = nolt::json::parse(text);
    if (!document) return 0;
    namespace m = nolt::modrinth;

    // The title's limit is in characters, so 120 two-byte letters pass at 240 bytes. The list
    // items below are held to 40 bytes instead.
    require(is_scalar_count_at_most(m::json_text_field(*document, "title", 120), 120));
    for (const auto& item : m::json_text_list(*document, 40, 40)) {
        require(item.size() <= 40);
        require(!m::has_control_character(item));
    }

    // The fallback id lets the icon and file checks run on documents that have no project_id
    // string.
    const auto project = m::string_member(*document, "project_id").value_or("AANobbMI");
    if (const auto icon = m::modrinth_icon_url(*document, project)) {
        const auto parsed = nolt::parse_url(*icon);
        // An address equal to its own parsed and rewritten form is already normalised. The count
        // of three path pieces is checked here, before the next line indexes into them.
        require(parsed && parsed->href() == *icon && parsed->scheme == "https" && parsed->path.size() == 3);
        require(parsed->path[1] == project && !parsed->query && !parsed->port);
    }

    // Without a "file" member the document itself is read as the file, so flat inputs reach the
    // checks below too. The pointer refers into the document, which must outlive it.
    const auto* file = m::member(*document, "file");
    if (!file) file = &*document;
    if (const auto sha = m::file_sha512(*file)) require(nolt::is_lower_hex(*sha, 128));
    const auto url = m::string_member(*file, "url");
    const auto filename = m::string_member(*file, "filename").value_or("a.jar");
    const auto version = m::string_member(*file, "version").value_or("IZskON6d");
    if (url) {
        if (const auto checked = m::checked_cdn_file_url(*url, project, version, filename)) {
            // What is fetched is the text itself, already in its serialised form.
            require(*checked == *url && checked->size() <= 1024);
            const auto parsed = nolt::parse_url(*checked);
            // The five pieces are "data", the project, "versions", the version and one more. The
            // count has to be checked before the pieces are indexed.
            require(parsed && parsed->href() == *checked && parsed->scheme == "https" && parsed->path.size() == 5);
            require(parsed->path[0] == "data" && parsed->path[1] == project && parsed->path[2] == "versions" &&
                    parsed->path[3] == version);
            // Nothing may ride along with the path: a query, fragment, explicit port or user name
            // in an accepted address fails.
            require(!parsed->query && !parsed->fragment && !parsed->port && parsed->username.empty());
        }
    }
    return 0;
}
