/*
 * Picks a loader version from a service's list and reads a published digest. Both return a value
 * only after it passes the shared text rules, and otherwise fail with a message worded for the
 * loader in question. They keep no state and do no fetching.
 */
#include "loader/service_answers.hpp"

#include "core/json.hpp"
#include "core/text.hpp"
#include "loader/messages.hpp"
#include "loader/profile_rules.hpp"
#include "loader/sha256.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nolt::loader {
namespace {

// The UTF-8 text without white space (Unicode White_Space) at either end.
Result<std::string> trimmed_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t first = -1;
    std::int32_t end = 0;
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past the character and gives a negative c for an ill-formed sequence, so
        // the message needs the saved start.
        U8_NEXT(data, i, length, c);
        if (c < 0) return fail("invalid utf-8 sequence from index " + std::to_string(start));
        if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) continue;
        if (first < 0) first = start;
        // Inner white space stays: for " a b " first is 1 and end is 4, which gives "a b".
        end = i;
    }
    if (first < 0) return std::string();
    return std::string(bytes.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)));
}

}  // namespace

// The first entry the service marks stable whose version passes the rule.
Result<std::string> stable_loader_version(const LoaderSpec& spec, const nlohmann::json& list) {
    // The list's own order decides; versions are not compared, and an unsuitable entry is passed
    // over without failing the list.
    for (const auto& entry : list) {
        const nlohmann::json* loader = json::find_member(entry, "loader");
        if (!loader || !loader->is_object()) continue;
        const nlohmann::json* stable = json::find_member(*loader, "stable");
        // The strict rule needs `stable` to be true. The other rule excludes only an explicit
        // false, so an entry without the member is eligible.
        const bool eligible = spec.stable_must_be_true ? (stable && stable->is_boolean() && stable->get<bool>())
                                                       : !(stable && stable->is_boolean() && !stable->get<bool>());
        const nlohmann::json* version = json::find_member(*loader, "version");
        if (eligible && version && version->is_string() && is_loader_version(version->get_ref<const std::string&>())) {
            return version->get<std::string>();
        }
    }
    return fail(worded(spec, text::kNoStableLoader));
}

Result<std::string> read_published_sha256(const LoaderSpec& spec, std::string_view body) {
    NOLT_TRY(const std::string digest, trimmed_utf8(body));
    // The whole text must be the digest; one followed by a file name is refused.
    if (!is_sha256_hex(digest)) return fail(worded(spec, text::kNoServerChecksum));
    return ascii_lower(digest);
}

}  // namespace nolt::loader
