// Fuzzes the readers of the modpack search and version answers: any JSON
// document read as a modpack hit and as a pack version, with filters taken
// from the input, must only ever yield what the rules allow.
#include "core/json.hpp"
#include "core/text.hpp"
#include "instance_store/profile.hpp"
#include "modrinth/api.hpp"
#include "pack_install/pack_search.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A missing member counts as not listed.
bool is_listed_in(const nlohmann::json& object, std::string_view key, std::string_view text) {
    const auto* list = nolt::modrinth::member(object, key);
    return list && nolt::instance_store::json_list_has_text(*list, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = nolt::json::parse(text);
    // Text that does not parse has nothing to check.
    if (!document) return 0;
    namespace m = nolt::modrinth;
    namespace p = nolt::pack_install;

    // The filters come from the same document as the answer, so one input can vary both together.
    std::string game = m::string_member(*document, "filter_game").value_or("");
    std::string loader = m::string_member(*document, "filter_loader").value_or("");
    const bool filter_ok = p::check_pack_filter(game, loader).has_value();
    // A refused pair is cleared as a whole, so the mappers below see either an accepted filter or
    // none.
    if (!filter_ok) game.clear(), loader.clear();
    if (filter_ok && !game.empty()) require(p::pack_search_facets(game, loader).find("versions:" + game) != std::string::npos);

    if (const auto hit = p::map_pack_hit(*document, game, loader)) {
        // The result is held against the raw document, not just against itself, so a mapper that
        // made up an id would be caught.
        require(m::is_modrinth_id(hit->project_id) && m::text_member_is(*document, "project_id", hit->project_id));
        require(m::text_member_is(*document, "project_type", "modpack"));
        require(!m::text_member_is(*document, "client_side", "unsupported"));
        require(game.empty() || is_listed_in(*document, "versions", game));
        require(loader.empty() || is_listed_in(*document, "categories", loader));
        // The limit covers both lists together: 25 categories and 15 loaders pass, 26 and 15 do
        // not.
        require(!hit->local_state && hit->categories.size() + hit->loaders.size() <= 40);
        // Cutting to 120 scalars must change nothing, which means the title was already that
        // short.
        require(nolt::first_scalars(hit->title, 120) == hit->title && hit->game_versions.size() <= 1000);
    }

    // Passing the document's own project_id makes the expected project agree with it whenever it
    // is text; the fixed id serves the other documents.
    const std::string project = m::string_member(*document, "project_id").value_or("PACKPRJ1");
    if (const auto version = p::map_pack_version(*document, project, game, loader)) {
        require(m::is_modrinth_id(version->id) && m::text_member_is(*document, "status", "listed"));
        require(m::text_member_is(*document, "version_type", "release"));
        // Relies on an accepted version always having a files member, as the pointer is
        // dereferenced directly.
        const auto* file = p::find_mrpack_file(*m::member(*document, "files"));
        require(file && m::json_counter(*file, "size") == version->bytes);
        require(game.empty() || is_listed_in(*document, "game_versions", game));
        require(version->loaders.size() <= 20 && version->game_versions.size() <= 1000);
        // One version in must give one element out, with its byte count unchanged.
        const auto reply = p::pack_versions_to_json({*version});
        require(reply.size() == 1 && reply[0]["bytes"] == version->bytes);
    }
    // Runs for documents refused as a version as well, so the file picker is also tested on lists
    // the mapper turned down.
    if (const auto* files = m::member(*document, "files")) {
        if (const auto* found = p::find_mrpack_file(*files)) {
            const auto name = m::string_member(*found, "filename");
            // The ending is compared in lower case, so "Pack.MRPACK" is a valid find.
            require(name && nolt::ascii_lower(*name).ends_with(".mrpack"));
        }
    }
    return 0;
}
