/*
 * Turns a loader profile in JSON into a list of jars to install, or refuses it whole.
 * parse_loader_profile first ties the profile to the requested game and loader version, then
 * checks each library's source, name, path, sum and size, and last makes sure that the loader and
 * its mappings were among them. The first broken rule ends the parse with a message, so a caller
 * never gets a partial list. The functions share no state; what differs between loaders comes in
 * through the spec and the endpoints.
 */
#include "loader/profile_rules.hpp"

#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "loader/messages.hpp"
#include "loader/sha256.hpp"

#include <algorithm>
#include <set>

namespace nolt::loader {
namespace {

// The digit groups have no length limit of their own, so this bounds the whole version text.
constexpr std::size_t kMaxLoaderVersionBytes = 32;

// The member's text, or nothing when it is missing or not a string.
std::optional<std::string> text_member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// False for a missing or non-string member too, so an absent field can never pass as a match.
bool member_is(const nlohmann::json& object, const char* key, std::string_view expected) {
    auto value = text_member(object, key);
    return value && *value == expected;
}

bool type_accepted(const LoaderSpec& spec, const nlohmann::json& profile) {
    auto it = profile.find("type");
    // Only a missing or null type is excused; a Quilt profile with any other text than "release"
    // is still refused.
    if (!spec.type_required && (it == profile.end() || it->is_null())) return true;
    return member_is(profile, "type", "release");
}

bool profile_matches(const LoaderSpec& spec, const nlohmann::json& profile, std::string_view game,
                     std::string_view loader) {
    if (!is_supported_game_version(game) || !is_loader_version(loader) || !profile.is_object()) return false;
    // Fabric loader 0.16.10 for game 1.21 must have the id "fabric-loader-0.16.10-1.21". Both
    // versions were checked above, before they become part of it.
    const std::string id = std::string(spec.profile_id) + std::string(loader) + "-" + std::string(game);
    return member_is(profile, "id", id) && member_is(profile, "inheritsFrom", game) &&
           member_is(profile, "mainClass", spec.main_class) && type_accepted(spec, profile);
}

// A missing sum gives an empty optional, but a JSON null is an error because it is present and not
// a string.
Result<std::optional<std::string>> library_sha256(const LoaderSpec& spec, const nlohmann::json& library) {
    auto it = library.find("sha256");
    if (it == library.end()) return std::nullopt;
    if (!it->is_string() || !is_sha256_hex(it->get_ref<const std::string&>())) {
        return fail(worded(spec, text::kBadProfileSha256));
    }
    // The check accepts the sum as written; lower case gives one spelling for later text
    // comparisons.
    return ascii_lower(it->get_ref<const std::string&>());
}

Result<std::optional<std::uint64_t>> library_size(const nlohmann::json& library) {
    auto it = library.find("size");
    if (it == library.end()) return std::nullopt;
    // Only a JSON integer: a float, even 1.0 or 1e3, is refused.
    const auto size = json::as_unsigned(*it);
    // Zero is refused as well, in line with verify_loader_file, which never accepts an empty jar.
    if (!size || *size < 1 || *size > kMaxJarBytes) return fail(std::string(text::kBadLibrarySize));
    return *size;
}

}  // namespace

bool is_loader_version(std::string_view text) {
    if (text.size() > kMaxLoaderVersionBytes || !is_safe_path_segment(text)) return false;
    int groups = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view group = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The empty test matters because all_of is true for an empty range; without it "1..2"
        // would count as three groups.
        if (group.empty() || !std::all_of(group.begin(), group.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        ++groups;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return groups == 3;
}

// Maps group:artifact:version to the Maven layout: "net.fabricmc:fabric-loader:0.16.10" becomes
// "net/fabricmc/fabric-loader/0.16.10/fabric-loader-0.16.10.jar". A fourth part, such as a
// classifier, is refused.
Result<std::string> maven_jar_path(const LoaderSpec& spec, std::string_view coordinate) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = coordinate.find(':', start);
        parts.push_back(coordinate.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // The parts come from the profile and become folder names, so each is checked before it is
    // joined. The group is checked piece by piece because its dots turn into slashes.
    if (parts.size() != 3 || any_bad_segment(parts[0], '.') || !is_safe_path_segment(parts[1]) ||
        !is_safe_path_segment(parts[2])) {
        return fail(worded(spec, text::kBadLibraryName));
    }
    std::string group(parts[0]);
    std::replace(group.begin(), group.end(), '.', '/');
    const std::string artifact(parts[1]);
    const std::string version(parts[2]);
    std::string path = group + "/" + artifact + "/" + version + "/" + artifact + "-" + version + ".jar";
    // The joined path needs its own check: parts that pass alone can still be too long together,
    // and the file name is a new segment. find_loader_file applies the same two limits to a stored
    // path.
    if (path.size() > kMaxRelativePathBytes || any_bad_segment(path, '/')) {
        return fail(std::string(text::kBadLibraryPath));
    }
    return path;
}

Result<std::vector<LoaderLibrary>> parse_loader_profile(const LoaderSpec& spec, const LoaderEndpoints& endpoints,
                                                        const nlohmann::json& profile, std::string_view game,
                                                        std::string_view loader) {
    if (!profile_matches(spec, profile, game, loader)) return fail(worded(spec, text::kProfileNotForVersion));
    auto list = profile.find("libraries");
    if (list == profile.end() || !list->is_array() || list->empty() || list->size() > kMaxProfileLibraries) {
        return fail(worded(spec, text::kBadLibraryList));
    }
    // Compared as whole coordinates below, so the right library in another version does not count.
    const std::string loader_name = std::string(spec.loader_library) + std::string(loader);
    std::vector<std::string> mappings_names;
    for (auto mappings : spec.mappings_libraries) mappings_names.push_back(std::string(mappings) + std::string(game));

    std::vector<LoaderLibrary> plan;
    std::set<std::string> seen_paths;
    bool loader_seen = false;
    bool mappings_seen = false;
    for (const auto& library : *list) {
        auto url = text_member(library, "url");
        auto base = url ? std::find(endpoints.library_bases.begin(), endpoints.library_bases.end(), *url)
                        : endpoints.library_bases.end();
        // Runs before the other checks of a library. As text_member returns nothing for a
        // non-object, an entry that gets past this line is an object, which the lookups below rely
        // on.
        if (base == endpoints.library_bases.end()) return fail(worded(spec, text::kUnofficialSource));
        auto name = text_member(library, "name");
        if (!name) return fail(std::string(text::kMissingLibraryName));
        NOLT_TRY(std::string path, maven_jar_path(spec, *name));
        // Compared in lower case, because on a case-insensitive file system two paths that differ
        // only in case are one file. The plan keeps the path's own spelling.
        if (!seen_paths.insert(ascii_lower(path)).second) return fail(std::string(text::kRepeatedLibrary));
        NOLT_TRY(std::optional<std::string> sha256, library_sha256(spec, library));
        NOLT_TRY(std::optional<std::uint64_t> size, library_size(library));
        loader_seen = loader_seen || *name == loader_name;
        // One match is enough, and further mappings libraries in the list do no harm.
        mappings_seen = mappings_seen || std::find(mappings_names.begin(), mappings_names.end(), *name) != mappings_names.end();
        // Moves `path` out, so it must stay after the duplicate check. A missing size or sum
        // travels on as an empty optional.
        plan.push_back({size, std::move(path), std::move(sha256), *base});
    }
    // Can be judged only after the loop, since the list may name these libraries in any order.
    if (!loader_seen || !mappings_seen) return fail(worded(spec, text::kMissingLoaderOrMappings));
    return plan;
}

}  // namespace nolt::loader
