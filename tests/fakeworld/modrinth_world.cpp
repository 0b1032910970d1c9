/*
 * Answers GET requests under /v2/ on the API host from texts stored by path, and puts file bytes
 * on the CDN host of the same FakeWorld. The request handler and the put functions meet in one
 * shared state block guarded by a mutex, so a test can change answers between requests. Some
 * functions only build JSON records, and a record is reachable on the API once a put function has
 * stored it; publish_mod does both steps for a mod. Each query is logged by path before an answer
 * is chosen, so requests() also shows those that failed.
 */
#include "fakeworld/modrinth_world.hpp"

#include "core/digest.hpp"
#include "core/settings.hpp"
#include "support/real_fixtures.hpp"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace nolt::fakeworld {
namespace {

// The value of one hex digit in either case, or -1 for any other character, which form_decode uses
// to tell a real escape from a plain percent sign.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string form_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            // Both digits were checked by the condition, so "%3A" gives 3 * 16 + 10 = 58, a colon.
            // A "%" without two hex digits after it, as in "5%" or "%zz", is copied unchanged by
            // the last branch.
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// Splits on "&" and "=" before decoding, so an escaped "%26" or "%3D" stays inside its key or
// value. Only the first "=" separates: "a=b=c" gives the value "b=c", and a piece without one
// becomes a key with an empty value. An empty query gives no pairs, while "a=1&" gives ("a", "1")
// and then a pair of two empty strings.
QueryPairs decode_form_query(const std::string& query) {
    QueryPairs pairs;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        pairs.emplace_back(form_decode(pair.substr(0, eq)), eq == std::string::npos ? "" : form_decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

// Lives behind a shared_ptr that the route handler also holds, so it stays valid for requests that
// come after the ModrinthWorld is gone. The mutex guards all four maps.
struct ModrinthWorld::Served {
    mutable std::mutex mutex;
    std::map<std::string, std::string> documents;  // by path
    std::map<std::string, std::string> searches;  // answers by facets
    std::map<std::string, std::vector<QueryPairs>> queries;
    std::map<std::string, nlohmann::json> published;  // version lists by project
};

ModrinthWorld::ModrinthWorld(FakeWorld& world)
    : world_(world), api_host_(Settings{}.modrinth_api_host), cdn_host_(Settings{}.modrinth_cdn_host),
      served_(std::make_shared<Served>()) {
    // Captures the shared state and not `this`, so the route does not depend on the lifetime of
    // this object.
    world_.route_prefix(api_host_, "GET", "/v2/", [served = served_](const httplib::Request& req, httplib::Response& res) {
        // The query is cut from the raw target because the pairs must keep the order sent, which a
        // parameter map ordered by key would lose.
        const std::size_t mark = req.target.find('?');
        const QueryPairs query = decode_form_query(mark == std::string::npos ? "" : req.target.substr(mark + 1));
        std::lock_guard lock(served->mutex);
        // Logged ahead of the lookups, so requests answered with 400 or 404 are recorded too. The
        // key is the path without its query.
        served->queries[req.path].push_back(query);
        if (req.path == "/v2/search") {
            std::optional<std::string> facets;
            // If "facets" is sent more than once, the last one counts.
            for (const auto& [key, value] : query)
                if (key == "facets") facets = value;
            // A search with no facets takes the same end() result as one with unknown facets, so
            // both get the 400 below.
            const auto answer = facets ? served->searches.find(*facets) : served->searches.end();
            if (answer == served->searches.end()) {
                res.status = 400;
                res.set_content(R"({"error":"invalid_input","description":"unexpected facets"})", "application/json");
                return;
            }
            res.set_content(answer->second, "application/json");
            return;
        }
        const auto it = served->documents.find(req.path);
        if (it == served->documents.end()) {
            res.status = 404;
            res.set_content(R"({"error":"not_found"})", "application/json");
            return;
        }
        res.set_content(it->second, "application/json");
    });
}

// The address comes from the document itself, so a project without a string "id" throws here and
// nothing is stored.
void ModrinthWorld::put_project(const nlohmann::json& project) {
    put_answer_text("/v2/project/" + project.at("id").get<std::string>(), project.dump());
}

void ModrinthWorld::put_version(const nlohmann::json& version) {
    put_answer_text("/v2/version/" + version.at("id").get<std::string>(), version.dump());
}

void ModrinthWorld::put_version_list(const std::string& project_id, const nlohmann::json& answer) {
    put_answer_text("/v2/project/" + project_id + "/version", answer.dump());
}

// The text is stored unparsed and replaces whatever the path answered before. It takes the mutex
// itself, so callers must not hold it.
void ModrinthWorld::put_answer_text(const std::string& path, std::string text) {
    std::lock_guard lock(served_->mutex);
    served_->documents[path] = std::move(text);
}

// Drops every earlier search answer, including those from add_search, so call this first and
// add_search afterwards.
void ModrinthWorld::put_search(const std::string& facets, const nlohmann::json& answer) {
    std::lock_guard lock(served_->mutex);
    served_->searches.clear();
    served_->searches[facets] = answer.dump();
}

void ModrinthWorld::add_search(const std::string& facets, const nlohmann::json& answer) {
    std::lock_guard lock(served_->mutex);
    served_->searches[facets] = answer.dump();
}

void ModrinthWorld::put_cdn_file(const std::string& path, std::string bytes) {
    world_.serve(cdn_host_, path, std::move(bytes), "application/java-archive");
}

// Copies the log out under the lock, so the result does not change as more requests arrive. A path
// never asked for gives an empty list.
std::vector<QueryPairs> ModrinthWorld::requests(const std::string& path) const {
    std::lock_guard lock(served_->mutex);
    const auto it = served_->queries.find(path);
    return it == served_->queries.end() ? std::vector<QueryPairs>{} : it->second;
}

nlohmann::json ModrinthWorld::project(const std::string& id, const std::string& type,
                                      const std::vector<std::string>& loaders,
                                      const std::vector<std::string>& game_versions) {
    return {
        {"id", id},
        {"slug", "project-" + id},
        {"project_type", type},
        {"status", "approved"},
        {"title", "Project " + id},
        {"client_side", "required"},
        {"server_side", "optional"},
        {"loaders", loaders},
        {"game_versions", game_versions},
    };
}

std::string ModrinthWorld::file_url(const std::string& project_id, const std::string& version_id,
                                    const std::string& filename) const {
    return "https://" + cdn_host_ + "/data/" + project_id + "/versions/" + version_id + "/" + filename;
}

// Puts the file on the CDN but only returns the record; the API does not know the version until it
// is passed to put_version or placed in a version list.
nlohmann::json ModrinthWorld::version(const std::string& project_id, const std::string& version_id,
                                      const std::string& filename, const std::vector<std::string>& loaders,
                                      const std::vector<std::string>& game_versions, const std::string& date_published,
                                      std::string bytes) {
    // The default content is made from the ids and filename, so files of different versions get
    // different sums.
    if (bytes.empty()) bytes = "content of " + project_id + "/" + version_id + "/" + filename;
    const std::string url = file_url(project_id, version_id, filename);
    // Must be built before the bytes are moved away below, since both sums and the size are read
    // from them.
    nlohmann::json file = {
        {"hashes", {{"sha1", sha1_hex(bytes)}, {"sha512", sha512_hex(bytes)}}},
        {"url", url},
        {"filename", filename},
        {"primary", true},
        {"size", bytes.size()},
        {"file_type", nullptr},
    };
    // Keeps the part of the address from "/data/" on, so the route and the url in the record come
    // from the same string and cannot drift apart.
    put_cdn_file(url.substr(url.find("/data/")), std::move(bytes));
    return {
        {"id", version_id},
        {"project_id", project_id},
        {"name", "Version " + version_id},
        {"version_number", "1.0." + version_id},
        {"version_type", "release"},
        {"status", "listed"},
        {"loaders", loaders},
        {"game_versions", game_versions},
        {"date_published", date_published},
        {"dependencies", nlohmann::json::array()},
        {"files", nlohmann::json::array({file})},
    };
}

nlohmann::json ModrinthWorld::hit(const std::string& project_id, const std::string& type,
                                  const std::vector<std::string>& categories,
                                  const std::vector<std::string>& game_versions) {
    return {
        {"project_id", project_id},
        {"project_type", type},
        {"slug", "project-" + project_id},
        {"author", "author-" + project_id},
        {"title", "Project " + project_id},
        {"description", "What " + project_id + " does."},
        {"categories", categories},
        {"display_categories", categories},
        {"versions", game_versions},
        {"downloads", 1234},
        {"follows", 56},
        {"icon_url", "https://cdn.modrinth.com/data/" + project_id + "/icon.png"},
        {"date_created", "2024-01-01T00:00:00.000000Z"},
        {"date_modified", "2024-06-01T12:00:00.000000Z"},
        {"client_side", "required"},
        {"server_side", "optional"},
    };
}

// Call it again with the same project id to give the project another version. The list keeps the
// order of the calls, not of the dates, and repeating a version id adds a second list entry while
// /v2/version/ answers with the newer record.
nlohmann::json ModrinthWorld::publish_mod(const std::string& project_id, const std::string& version_id,
                                          const std::string& filename, const nlohmann::json& dependencies,
                                          const std::string& date_published, std::string bytes) {
    auto project_document = project(project_id, "mod", {"fabric", "quilt"}, {"1.21", "1.21.1"});
    project_document["title"] = "Mod " + project_id;
    put_project(project_document);
    auto published = version(project_id, version_id, filename, {"fabric", "quilt"}, {"1.21.1"}, date_published,
                             std::move(bytes));
    // Set before the record is stored, so the single version and the list entry carry the same
    // dependencies.
    published["dependencies"] = dependencies;
    put_version(published);
    nlohmann::json list;
    {
        // The lock ends with this block because put_version_list takes the same non-recursive
        // mutex; holding it across that call would deadlock. The list is copied out for that
        // reason.
        std::lock_guard lock(served_->mutex);
        auto& versions = served_->published[project_id];
        // A project seen for the first time has a null value here, which becomes an empty list.
        if (!versions.is_array()) versions = nlohmann::json::array();
        versions.push_back(published);
        list = versions;
    }
    put_version_list(project_id, list);
    return published;
}

nlohmann::json ModrinthWorld::requires_project(const std::string& project_id, const std::string& type) {
    return {{"project_id", project_id}, {"version_id", nullptr}, {"file_name", nullptr}, {"dependency_type", type}};
}

std::filesystem::path real_modrinth_fixtures() {
    return testing::real_fixtures_subfolder("modrinth", "project_fabric-api.json");
}

// A file that cannot be opened leaves the text empty, and parsing that throws instead of returning
// an empty document.
nlohmann::json read_modrinth_fixture(const std::string& name) {
    std::ifstream in(real_modrinth_fixtures() / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

}  // namespace nolt::fakeworld
