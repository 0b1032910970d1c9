/*
 * Takes the modpack documents ModrinthWorld builds and replaces only the title, so the other
 * members follow ModrinthWorld. Neither function publishes anything; the caller has to put the
 * returned JSON where it is needed.
 */
#include "fakeworld/modpack_catalog.hpp"

#include "fakeworld/modrinth_world.hpp"

namespace nolt::fakeworld {

nlohmann::json modpack_project(const std::string& id) {
    nlohmann::json doc = ModrinthWorld::project(id, "modpack", {"fabric"}, {"1.21", "1.21.1"});
    doc["title"] = "Pack " + id;
    return doc;
}

nlohmann::json modpack_hit(const std::string& project_id, const std::vector<std::string>& categories,
                           const std::vector<std::string>& game_versions) {
    nlohmann::json doc = ModrinthWorld::hit(project_id, "modpack", categories, game_versions);
    doc["title"] = "Pack " + project_id;
    return doc;
}

}  // namespace nolt::fakeworld
