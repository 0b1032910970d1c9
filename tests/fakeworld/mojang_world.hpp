// Mojang's metadata and file hosts, played by the fake world: a generated
// small consistent release (manifest, version document, asset index, client
// jar, libraries with Windows rules, log configuration, asset objects, every
// hash matching the bytes served), or real documents served from a folder.
// Hosts are those of the settings in force when the world is sealed.
#pragma once
#include "fakeworld/fake_world.hpp"
#include "platform/target_system.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nolt::fakeworld {

struct MojangSpec {
    std::string version = "1.21.4";
    std::string asset_index_id = "19";
    std::size_t assets = 8;
    std::size_t asset_min_bytes = 1;
    std::size_t asset_max_bytes = 4096;
    // The system the release is installed for: libraries the rules allow on
    // it, and libraries for another system (with old-style natives, which
    // only excluded entries may carry).
    const platform::TargetSystem* target = &platform::game_target_system();
    std::size_t libraries = 3;
    std::size_t other_os_libraries = 2;
    std::size_t library_bytes = 8192;
    std::size_t client_jar_bytes = 32 * 1024;
    bool logging = true;
    std::uint32_t seed = 1;
    // The document's javaVersion.majorVersion.
    int java_major = 21;
    // Bytes served in place of the generated client jar, and of the allowed
    // library of that index (e.g. real jars for a real JVM).
    std::optional<std::string> client_jar;
    std::map<std::size_t, std::string> library_contents;
    // The document's "arguments"."game" list; none leaves "arguments" out.
    std::optional<nlohmann::json> game_arguments;
};

// One file the release needs, as the plan names it and the world serves it.
struct MojangFile {
    std::string path;      // relative to the game root
    std::string host;
    std::string url_path;  // path on `host`
    std::shared_ptr<const std::string> bytes;
    std::string sha1;
    std::uint64_t size() const { return bytes->size(); }
};

class MojangWorld {
public:
    explicit MojangWorld(MojangSpec spec = {});

    // The documents as values. A test may change them and `seal` again.
    nlohmann::json manifest;
    nlohmann::json document;
    nlohmann::json index;

    struct SealOptions {
        // Write the index's sha1, size and url into the document, and the
        // document's sha1 and url into the manifest entry of the version.
        bool link_index = true;
        bool link_document = true;
    };
    // Serialises the documents (the bytes served) and links their hashes.
    void seal(SealOptions options);
    void seal() { seal(SealOptions{}); }

    const MojangSpec& spec() const { return spec_; }
    const std::string& manifest_bytes() const { return manifest_bytes_; }
    const std::string& document_bytes() const { return document_bytes_; }
    const std::string& index_bytes() const { return index_bytes_; }
    const std::string& document_path() const { return document_path_; }  // on the meta host
    const std::string& index_path() const { return index_path_; }
    const std::string& meta_host() const { return meta_host_; }

    // Every planned file in ascending path order, and their total size.
    const std::vector<MojangFile>& files() const { return files_; }
    std::uint64_t total_bytes() const;
    const MojangFile& file(const std::string& path) const;

    // Routes the documents and every file on `world`; each game file may be
    // answered after a pause, so a test can watch an install in progress.
    void serve(FakeWorld& world, std::chrono::milliseconds file_delay = std::chrono::milliseconds(0)) const;

private:
    MojangSpec spec_;
    std::vector<MojangFile> files_;
    std::string meta_host_;
    std::string manifest_bytes_;
    std::string document_bytes_;
    std::string index_bytes_;
    std::string document_path_;
    std::string index_path_;
};

// Serves the real documents of `folder` (version_manifest_v2.json,
// version_<id>.json, indexes/<id>.json) at their package paths, each under
// the SHA-1 of its own bytes. Game files are not served.
void serve_mojang_documents(FakeWorld& world, const std::filesystem::path& folder);

// The folder of real Mojang documents (support/real_fixtures.hpp: empty when
// absent, a throw under CI=true).
std::filesystem::path real_mojang_fixtures();

}  // namespace nolt::fakeworld
