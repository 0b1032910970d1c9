/*
 * Builds modpack archives and publishes them on a fake Modrinth together with the files they name.
 * `index_file` serves a file and returns its index entry, `mrpack_index` collects such entries,
 * `make_mrpack` zips the index, and `publish` adds the project and version around the archive.
 */
#include "fakeworld/modpack_world.hpp"

#include "core/digest.hpp"

namespace nolt::fakeworld {

nlohmann::json mrpack_index(const nlohmann::json& files, const std::string& game, const std::string& loader,
                            const std::string& name) {
    return {{"formatVersion", 1},
            {"game", "minecraft"},
            {"versionId", "1.0.0"},
            {"name", name},
            {"files", files},
            {"dependencies", {{"minecraft", game}, {"fabric-loader", loader}}}};
}

// The index text is not parsed, so a broken index can be packed as well. It becomes the first
// entry, and `more` follows in the given order.
std::string make_mrpack_text(const std::string& index_text, const std::vector<ArchiveEntry>& more) {
    std::vector<ArchiveEntry> entries;
    ArchiveEntry index;
    index.name = "modrinth.index.json";
    index.data = index_text;
    entries.push_back(std::move(index));
    entries.insert(entries.end(), more.begin(), more.end());
    return make_zip(entries);
}

std::string make_mrpack(const nlohmann::json& index, const std::vector<ArchiveEntry>& more) {
    return make_mrpack_text(index.dump(), more);
}

// The number is the file count padded by dropping the leading 1: 7 gives 1007 and then "007". A
// count of 1001 gives "001" again, so ids are unique for up to 1000 files.
nlohmann::json ModpackWorld::index_file(const std::string& path, const std::string& bytes,
                                        const std::optional<std::string>& env_client) {
    // Each file under ids of its own: "PFILE" + three digits.
    const std::string number = std::to_string(1000 + ++files_).substr(1);
    const std::string filename = path.substr(path.rfind('/') + 1);
    const std::string url = modrinth_.file_url("PFILE" + number, "PVERS" + number, filename);
    // Drops scheme and host, as the CDN file is stored by its path from "/data/" on.
    modrinth_.put_cdn_file(url.substr(url.find("/data/")), bytes);
    nlohmann::json file = {{"path", path},
                           {"hashes", {{"sha1", sha1_hex(bytes)}, {"sha512", sha512_hex(bytes)}}},
                           {"fileSize", bytes.size()},
                           {"downloads", {url}}};
    if (env_client) file["env"] = {{"client", *env_client}, {"server", "required"}};
    return file;
}

// `archive` is not opened, so `game` is not compared with the index inside, and damaged bytes can
// be published too.
PublishedPack ModpackWorld::publish(const std::string& project_id, const std::string& version_id,
                                    const std::string& archive, const std::string& game,
                                    const std::string& filename) {
    auto project = ModrinthWorld::project(project_id, "modpack", {"fabric"}, {game});
    modrinth_.put_project(project);
    auto version = modrinth_.version(project_id, version_id, filename, {"fabric"}, {game}, "2024-06-01T00:00:00Z",
                                     archive);
    modrinth_.put_version(version);
    return {project_id, version_id, sha512_hex(archive), version};
}

}  // namespace nolt::fakeworld
