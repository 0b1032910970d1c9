/*
 * Generates a release whose bytes, hashes and addresses agree, then routes it on a FakeWorld. The
 * constructor makes each file's bytes, describes them in the document or the asset index, collects
 * the planned files and ends by sealing. Sealing turns the index, the document and the manifest
 * into text in that order, because each of the latter two carries the hash of the one before.
 * serve() routes the sealed text, so an edit to the public JSON values shows only after another
 * seal() and a new serve(). Captured real documents take a separate path, a free function that
 * derives their addresses from their own bytes.
 */
#include "fakeworld/mojang_world.hpp"

#include "core/digest.hpp"
#include "support/real_fixtures.hpp"
#include "support/temp_folder.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nolt::fakeworld {
namespace {

// Deterministic bytes; cheap enough for hundreds of megabytes.
std::string make_bytes(std::size_t size, std::uint64_t seed) {
    // A xorshift generator fills eight bytes per step, and the tail is filled from the seed and
    // position: 20 bytes take two steps and then four single bytes. The + 1 gives seed 0 a nonzero
    // state, as xorshift never leaves zero. Below eight bytes only the seed's low byte matters, so
    // seeds 5 and 261 give the same one-byte content.
    std::string out(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(out.data() + i, &x, 8);
    }
    for (; i < size; ++i) out[i] = static_cast<char>(seed + i);
    return out;
}


nlohmann::json download_entry(const MojangFile& f) {
    return {{"sha1", f.sha1}, {"size", f.size()}, {"url", "https://" + f.host + f.url_path}};
}

}  // namespace

MojangWorld::MojangWorld(MojangSpec spec) : spec_(std::move(spec)) {
    // The hosts are read once, here. A later seal() or serve() reuses the stored names, so
    // changing the settings afterwards does not move this world.
    const Settings hosts = settings();
    meta_host_ = hosts.mojang_meta_host;
    const std::string& v = spec_.version;
    // The spec's seed fills the upper half and the lower half counts files, so worlds with
    // different seeds draw from separate ranges. Seed 1 starts its first file at 4294967297.
    std::uint64_t seed = static_cast<std::uint64_t>(spec_.seed) << 32;

    // Hashes the stored bytes after the move, so the sum describes exactly what serve() sends.
    // Where an address contains the hash, the caller has to compute it before handing over the
    // bytes.
    auto make_file = [&](std::string path, std::string host, std::string url_path, std::string bytes) {
        MojangFile f{std::move(path), std::move(host), std::move(url_path),
                     std::make_shared<const std::string>(std::move(bytes)), ""};
        f.sha1 = sha1_hex(*f.bytes);
        return f;
    };

    // Client jar.
    std::string jar = spec_.client_jar ? *spec_.client_jar : make_bytes(spec_.client_jar_bytes, ++seed);
    // Taken before the jar is moved, because the address needs it. A client_jar given in the spec
    // skips one step of the seed counter, so the generated files after it differ from those of a
    // world without it.
    const std::string jar_sha1 = sha1_hex(jar);
    MojangFile client = make_file("versions/" + v + "/" + v + ".jar", hosts.mojang_data_host,
                                  "/v1/objects/" + jar_sha1 + "/client.jar", std::move(jar));
    // The copy shares the bytes through the pointer, and `client` is still needed for the document
    // below.
    files_.push_back(client);

    // Has no "assetIndex" yet; seal() adds it once the index text and its hash exist.
    document = {{"id", v},
                {"type", "release"},
                {"mainClass", "net.minecraft.client.main.Main"},
                {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", spec_.java_major}}},
                {"downloads", {{"client", download_entry(client)}}},
                {"assets", spec_.asset_index_id}};

    // Libraries: allowed ones (plain, and with a rule for the target system),
    // then others.
    const std::string own_os(spec_.target->rules_os_name);
    const std::string other_os = own_os == "linux" ? "windows" : "linux";
    nlohmann::json libraries = nlohmann::json::array();
    for (std::size_t i = 0; i < spec_.libraries; ++i) {
        const std::string name = "lib" + std::to_string(i);
        const std::string path = "org/example/" + name + "/1.0/" + name + "-1.0.jar";
        const auto content = spec_.library_contents.find(i);
        // Generated even when the spec replaces it, so the seed counter advances equally and
        // replacing one library leaves the bytes of the others unchanged. Adding i gives each
        // generated library its own size.
        std::string bytes = make_bytes(spec_.library_bytes + i, ++seed);
        if (content != spec_.library_contents.end()) bytes = content->second;
        MojangFile f = make_file("libraries/" + path, hosts.mojang_libraries_host, "/" + path, std::move(bytes));
        nlohmann::json entry = {{"name", "org.example:" + name + ":1.0"},
                                {"downloads", {{"artifact", download_entry(f)}}}};
        // download_entry does not write the path, which library artifacts carry in addition to
        // hash, size and url.
        entry["downloads"]["artifact"]["path"] = path;
        // Odd positions get an allow rule for the target system and even ones have no rule, so
        // both forms occur: of three libraries, only lib1 has the rule.
        if (i % 2 == 1) {
            entry["rules"] = nlohmann::json::array({{{"action", "allow"}, {"os", {{"name", own_os}}}}});
        }
        libraries.push_back(entry);
        files_.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < spec_.other_os_libraries; ++i) {
        const std::string name = "native" + std::to_string(i);
        const std::string path = "org/example/" + name + "/1.0/" + name + "-1.0-natives-" + other_os + ".jar";
        const std::string bytes = make_bytes(64, ++seed);
        // The hash and size are real, but the file is not added to files_, so it is neither
        // planned nor routed. Asking for it means the rules were not applied.
        nlohmann::json artifact = {{"path", path},
                                   {"sha1", sha1_hex(bytes)},
                                   {"size", bytes.size()},
                                   {"url", "https://" + hosts.mojang_libraries_host + "/" + path}};
        libraries.push_back({{"name", "org.example:" + name + ":1.0:natives-" + other_os},
                             {"downloads", {{"artifact", artifact}}},
                             {"natives", {{other_os, "natives-" + other_os}}},
                             {"rules", nlohmann::json::array({{{"action", "allow"}, {"os", {{"name", other_os}}}}})}});
    }
    document["libraries"] = libraries;
    if (spec_.game_arguments) document["arguments"] = {{"game", *spec_.game_arguments}, {"jvm", nlohmann::json::array()}};

    if (spec_.logging) {
        const std::string id = "client-1.21.2.xml";
        // The seed inside the comment gives worlds with different seeds different log
        // configurations, and so different hashes.
        std::string xml = "<Configuration status=\"WARN\"><!-- " + std::to_string(spec_.seed) + " --></Configuration>\n";
        const std::string sha1 = sha1_hex(xml);
        MojangFile f = make_file("assets/log_configs/" + id, hosts.mojang_data_host, "/v1/objects/" + sha1 + "/" + id,
                                 std::move(xml));
        nlohmann::json file = download_entry(f);
        file["id"] = id;
        document["logging"] = {{"client",
                                {{"argument", "-Dlog4j.configurationFile=${path}"}, {"file", file}, {"type", "log4j2-xml"}}}};
        files_.push_back(std::move(f));
    }

    // Asset objects, sizes spread between the bounds.
    nlohmann::json objects = nlohmann::json::object();
    std::mt19937 rng(spec_.seed);
    // A maximum below the minimum counts as no spread, which also avoids wrapping the unsigned
    // subtraction.
    const std::size_t span = spec_.asset_max_bytes >= spec_.asset_min_bytes ? spec_.asset_max_bytes - spec_.asset_min_bytes : 0;
    for (std::size_t i = 0; i < spec_.assets; ++i) {
        // Both bounds can occur: with 1 and 4096 the span is 4095, the remainder runs from 0 to
        // 4095 and the size from 1 to 4096.
        const std::size_t size = spec_.asset_min_bytes + (span ? rng() % (span + 1) : 0);
        std::string bytes = make_bytes(size, ++seed);
        const std::string hash = sha1_hex(bytes);
        objects["minecraft/sounds/fake/" + std::to_string(i) + ".ogg"] = {{"hash", hash}, {"size", size}};
        // Objects are stored by content, under a folder named after the first two hex digits of
        // the hash. Two assets with equal bytes keep separate names in the index but produce the
        // same path here.
        files_.push_back(make_file("assets/objects/" + hash.substr(0, 2) + "/" + hash, hosts.mojang_resources_host,
                                   "/" + hash.substr(0, 2) + "/" + hash, std::move(bytes)));
    }
    index = {{"objects", objects}};

    // The url and sha1 of the release depend on the finished document, so seal() writes them. The
    // snapshot gives the list a second entry, for which serve() routes no document.
    manifest = {{"latest", {{"release", v}, {"snapshot", "25w01a"}}},
                {"versions",
                 nlohmann::json::array({{{"id", "25w01a"},
                                         {"type", "snapshot"},
                                         {"url", "https://" + meta_host_ + "/v1/packages/" + std::string(40, 'a') +
                                                     "/25w01a.json"},
                                         {"sha1", std::string(40, 'a')},
                                         {"releaseTime", "2025-01-08T12:00:00+00:00"}},
                                        {{"id", v},
                                         {"type", "release"},
                                         {"url", ""},
                                         {"sha1", ""},
                                         {"releaseTime", "2024-12-03T10:12:57+00:00"}}})}};

    // std::unique removes only neighbours, so the sort has to come first; it also gives files()
    // its order. Removing repeated paths makes assets with equal bytes count once, and it must
    // precede seal(), which writes the total size.
    std::sort(files_.begin(), files_.end(), [](const MojangFile& a, const MojangFile& b) { return a.path < b.path; });
    files_.erase(std::unique(files_.begin(), files_.end(),
                             [](const MojangFile& a, const MojangFile& b) { return a.path == b.path; }),
                 files_.end());
    seal();
}

// Every call recomputes the texts, hashes and addresses from the current JSON values. With a link
// option off, the old values stay in the parent document while the address served still moves to
// the new hash, which lets a test present a mismatch.
void MojangWorld::seal(SealOptions options) {
    index_bytes_ = index.dump();
    const std::string index_sha1 = sha1_hex(index_bytes_);
    index_path_ = "/v1/packages/" + index_sha1 + "/" + spec_.asset_index_id + ".json";
    if (options.link_index) {
        document["assetIndex"] = {{"id", spec_.asset_index_id},
                                  {"sha1", index_sha1},
                                  {"size", index_bytes_.size()},
                                  {"totalSize", total_bytes()},
                                  {"url", "https://" + meta_host_ + index_path_}};
    }
    // The hash must come from this very text, as other indentation would change it. Any change to
    // the document, "assetIndex" included, has to be made before this point.
    document_bytes_ = document.dump(2);
    const std::string doc_sha1 = sha1_hex(document_bytes_);
    document_path_ = "/v1/packages/" + doc_sha1 + "/" + spec_.version + ".json";
    if (options.link_document) {
        for (auto& entry : manifest["versions"]) {
            // Entries are matched by the spec's version, so if a test renames that id in the
            // manifest, nothing is linked.
            if (entry["id"] != spec_.version) continue;
            entry["sha1"] = doc_sha1;
            entry["url"] = "https://" + meta_host_ + document_path_;
        }
    }
    manifest_bytes_ = manifest.dump();
}

std::uint64_t MojangWorld::total_bytes() const {
    std::uint64_t total = 0;
    for (const MojangFile& f : files_) total += f.size();
    return total;
}

// Needs the exact path relative to the game root and throws if there is none. The reference points
// into files_ and lives as long as this world.
const MojangFile& MojangWorld::file(const std::string& path) const {
    for (const MojangFile& f : files_) {
        if (f.path == path) return f;
    }
    throw std::out_of_range("no planned file " + path);
}

void MojangWorld::serve(FakeWorld& world, std::chrono::milliseconds file_delay) const {
    world.serve(meta_host_, "/mc/game/version_manifest_v2.json", manifest_bytes_, "application/json");
    world.serve(meta_host_, document_path_, document_bytes_, "application/json");
    world.serve(meta_host_, index_path_, index_bytes_, "application/json");
    // Each handler holds its own pointer to the bytes, so the routes keep working after this
    // object is destroyed.
    for (const MojangFile& f : files_) {
        // Shared bytes, copied into each answer so the world's byte faults
        // (wrong bytes, stalls, drops) apply to game files too.
        world.route(f.host, "GET", f.url_path, [bytes = f.bytes, file_delay](const httplib::Request&, httplib::Response& res) {
            // The pause happens inside the handler, once per request, and applies to game files
            // but not to the three documents.
            if (file_delay.count() > 0) std::this_thread::sleep_for(file_delay);
            res.set_content(*bytes, "application/octet-stream");
        });
    }
}

void serve_mojang_documents(FakeWorld& world, const std::filesystem::path& folder) {
    const std::string meta = settings().mojang_meta_host;
    world.serve(meta, "/mc/game/version_manifest_v2.json", testing::read_file(folder / "version_manifest_v2.json"),
                "application/json");
    // The address is the SHA-1 of the file's bytes, computed before they are moved. Reformatting a
    // captured file would therefore change its address, and a manifest naming the old hash would
    // no longer lead to it.
    auto serve_package = [&](const std::filesystem::path& file, const std::string& id) {
        std::string bytes = testing::read_file(file);
        const std::string path = "/v1/packages/" + sha1_hex(bytes) + "/" + id + ".json";
        world.serve(meta, path, std::move(bytes), "application/json");
    };
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The manifest's name also begins with "version_" and has its own route, so it is left out
        // here.
        if (name.starts_with("version_") && name != "version_manifest_v2.json" && name.ends_with(".json")) {
            // Drops the 8 characters of "version_" and the 5 of ".json": "version_1.20.1.json" has
            // 19 characters, which leaves the 6 of "1.20.1".
            serve_package(entry.path(), name.substr(8, name.size() - 8 - 5));
        }
    }
    // The folder is optional; without it only the manifest and version documents are served.
    if (std::filesystem::is_directory(folder / "indexes")) {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "indexes")) {
            serve_package(entry.path(), entry.path().stem().string());
        }
    }
}

std::filesystem::path real_mojang_fixtures() { return testing::real_fixtures_subfolder("mojang", "version_1.20.1.json"); }

}  // namespace nolt::fakeworld
