// Modpacks on the fake Modrinth: `.mrpack` archives made for a test (an index
// plus any other entries), the files their index names served on the CDN
// with sizes and sums that match, and a modpack project and version whose
// archive record matches the archive's bytes.
#pragma once
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/modrinth_world.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

// A pack index for Fabric: formatVersion 1, game "minecraft", the two
// dependencies, the name and these files.
nlohmann::json mrpack_index(const nlohmann::json& files = nlohmann::json::array(),
                            const std::string& game = "1.21.1", const std::string& loader = "0.16.14",
                            const std::string& name = "Test Pack");
// The archive: "modrinth.index.json" first (the index's compact text, or
// `index_text` as given), then `more`.
std::string make_mrpack(const nlohmann::json& index, const std::vector<ArchiveEntry>& more = {});
std::string make_mrpack_text(const std::string& index_text, const std::vector<ArchiveEntry>& more = {});

struct PublishedPack {
    std::string project_id;
    std::string version_id;
    std::string archive_sha;  // lower-case SHA-512 of the archive
    nlohmann::json version;   // the version record served
};

class ModpackWorld {
public:
    explicit ModpackWorld(ModrinthWorld& modrinth) : modrinth_(modrinth) {}

    // An index file element for `path` whose bytes the CDN serves (under a
    // project and version id of the pack's own making); `env_client` none
    // leaves "env" out.
    nlohmann::json index_file(const std::string& path, const std::string& bytes,
                              const std::optional<std::string>& env_client = "required");

    // Serves a modpack project, one listed release of it (Fabric, `game`) and
    // its archive on the CDN, named `filename`.
    PublishedPack publish(const std::string& project_id, const std::string& version_id, const std::string& archive,
                          const std::string& game = "1.21.1", const std::string& filename = "pack.mrpack");

private:
    ModrinthWorld& modrinth_;
    int files_ = 0;
};

}  // namespace nolt::fakeworld
