// The Modrinth API and CDN, played by the fake world: projects, version lists,
// single versions and the search, with the files they name served on the CDN
// (sizes and SHA-512 sums that match the bytes). Documents are the real ones
// from the captured fixtures where their shape fits, or made here.
#pragma once
#include "fakeworld/fake_world.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nolt::fakeworld {

// One request's query, decoded form-style, pairs in the order sent.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;
QueryPairs decode_form_query(const std::string& query);

class ModrinthWorld {
public:
    explicit ModrinthWorld(FakeWorld& world);

    const std::string& api_host() const { return api_host_; }
    const std::string& cdn_host() const { return cdn_host_; }

    // Serves a project at /v2/project/<its "id">.
    void put_project(const nlohmann::json& project);
    // Serves a version at /v2/version/<its "id">.
    void put_version(const nlohmann::json& version);
    // The answer of /v2/project/<id>/version, whatever its query (the world
    // does not filter; tests read the query from `requests`).
    void put_version_list(const std::string& project_id, const nlohmann::json& answer);
    // Raw text in place of a document (for bodies that are not JSON, or of an
    // exact size).
    void put_answer_text(const std::string& path, std::string text);

    // The search answer, served only when the decoded "facets" parameter is
    // exactly `facets`; any other facets get HTTP 400.
    void put_search(const std::string& facets, const nlohmann::json& answer);
    // One more search answer beside those already put, for other facets.
    void add_search(const std::string& facets, const nlohmann::json& answer);

    // Serves bytes on the CDN at `path`.
    void put_cdn_file(const std::string& path, std::string bytes);

    // The query of every API request to `path`, in arrival order.
    std::vector<QueryPairs> requests(const std::string& path) const;

    // A project document of `type` ("mod", "resourcepack", "shader").
    static nlohmann::json project(const std::string& id, const std::string& type,
                                  const std::vector<std::string>& loaders,
                                  const std::vector<std::string>& game_versions);
    // A listed release with one primary file whose bytes the CDN serves; its
    // size and SHA-512 match them. `filename` ".jar" for mods, ".zip" for packs.
    nlohmann::json version(const std::string& project_id, const std::string& version_id, const std::string& filename,
                           const std::vector<std::string>& loaders, const std::vector<std::string>& game_versions,
                           const std::string& date_published, std::string bytes = "");
    // A search hit of a project.
    static nlohmann::json hit(const std::string& project_id, const std::string& type,
                              const std::vector<std::string>& categories,
                              const std::vector<std::string>& game_versions);
    // Publishes a Fabric mod for 1.21.1: its project (titled "Mod <id>"), and
    // one more version of it, also appended to the project's version list,
    // with these dependencies; the CDN serves its file. Answers the version.
    nlohmann::json publish_mod(const std::string& project_id, const std::string& version_id,
                               const std::string& filename, const nlohmann::json& dependencies = nlohmann::json::array(),
                               const std::string& date_published = "2024-06-01T00:00:00Z", std::string bytes = "");
    // A dependency declaration.
    static nlohmann::json requires_project(const std::string& project_id, const std::string& type = "required");

    // The CDN address of a version's file.
    std::string file_url(const std::string& project_id, const std::string& version_id,
                         const std::string& filename) const;

private:
    struct Served;
    FakeWorld& world_;
    std::string api_host_;
    std::string cdn_host_;
    std::shared_ptr<Served> served_;
};

// The folder of real Modrinth answers, or empty when the fixtures are absent
// (a failure under CI=true).
std::filesystem::path real_modrinth_fixtures();
// A real fixture document.
nlohmann::json read_modrinth_fixture(const std::string& name);

}  // namespace nolt::fakeworld
