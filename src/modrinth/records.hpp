// Records the Modrinth commands share: a listed version, and the one file of
// an accepted mod version.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nolt::modrinth {

// One installable version as the version lists show it.
struct VersionEntry {
    std::string id;
    std::string number;
    std::string name;
    std::string filename;
    std::uint64_t bytes = 0;
    std::uint64_t required = 0;
    std::uint64_t incompatible = 0;
    std::vector<std::string> game_versions;
    std::string published;
};

// The file of an accepted mod version.
struct ModFile {
    std::string url;       // as received, on the CDN
    std::string filename;  // as received, a JAR name
    std::string sha512;    // lower-case hex
    std::uint64_t size = 0;
};

// An accepted mod version with its file.
struct ModVersion {
    VersionEntry entry;
    ModFile file;
};

// {id, number, name, filename, bytes, required, incompatible, gameVersions, published}.
nlohmann::ordered_json version_entry_json(const VersionEntry& entry);
// The reply of the version lists: an array of version_entry_json.
nlohmann::ordered_json versions_to_json(const std::vector<VersionEntry>& entries);

}  // namespace nolt::modrinth
