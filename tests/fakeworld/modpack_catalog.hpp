// Modpack projects and search hits on the fake Modrinth, as the modpack search
// and version lists read them.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nolt::fakeworld {

// An approved client modpack project for Fabric 1.21 and 1.21.1, titled
// "Pack <id>".
nlohmann::json modpack_project(const std::string& id);
// A modpack search hit titled "Pack <id>".
nlohmann::json modpack_hit(const std::string& project_id, const std::vector<std::string>& categories,
                           const std::vector<std::string>& game_versions);

}  // namespace nolt::fakeworld
