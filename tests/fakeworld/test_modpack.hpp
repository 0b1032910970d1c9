// The test modpack of the install tests, published whole on the fake Modrinth:
// by default Fabric 0.16.14 for 1.21.1, two required mods (one without "env"), a required
// resource pack, an optional and a server-only mod, two overrides and a client
// override that replaces one of them.
#pragma once
#include "fakeworld/modpack_world.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace nolt::fakeworld {

struct TestModpack {
    PublishedPack published;
    nlohmann::json index;
    // The files a new instance must hold, target path and bytes (downloads
    // first, in index order, then overrides).
    std::vector<std::pair<std::string, std::string>> written;
    // CDN path of each required download, in index order.
    std::vector<std::string> download_paths;
    std::uint64_t download_bytes = 0;
};

inline constexpr const char* kTestPackProject = "PACKPRJ1";
inline constexpr const char* kTestPackVersion = "PACKVER1";

struct TestModpackSpec {
    std::string project_id = kTestPackProject;
    std::string version_id = kTestPackVersion;
    std::string name = "Test Pack";
    std::string game = "1.21.1";
    std::string fabric_loader = "0.16.14";
};

// Publishes the pack (its project, the version alone and as the project's
// version list, the archive and every download).
TestModpack publish_test_modpack(ModrinthWorld& modrinth, ModpackWorld& packs, const TestModpackSpec& spec = {});

}  // namespace nolt::fakeworld
