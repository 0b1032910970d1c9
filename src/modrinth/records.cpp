/*
 * Turns version records into JSON for the version lists; ordered_json keeps the keys in the order
 * they are assigned here.
 */
#include "modrinth/records.hpp"

namespace nolt::modrinth {

nlohmann::ordered_json version_entry_json(const VersionEntry& entry) {
    nlohmann::ordered_json out;
    out["id"] = entry.id;
    out["number"] = entry.number;
    out["name"] = entry.name;
    out["filename"] = entry.filename;
    out["bytes"] = entry.bytes;
    out["required"] = entry.required;
    out["incompatible"] = entry.incompatible;
    out["gameVersions"] = entry.game_versions;
    out["published"] = entry.published;
    return out;
}

nlohmann::ordered_json versions_to_json(const std::vector<VersionEntry>& entries) {
    // An explicit array makes an empty list serialise as [] instead of null.
    auto out = nlohmann::ordered_json::array();
    for (const auto& entry : entries) out.push_back(version_entry_json(entry));
    return out;
}

}  // namespace nolt::modrinth
