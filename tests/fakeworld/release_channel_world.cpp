/*
 * Plays a release server from an in-memory table of paths that one GET route looks up on each
 * request. The constructor makes the key pair, registers the route and publishes a default
 * release, so the world is usable at once. Later publish and serve calls put entries into the same
 * table, and the next request sees them. publish signs what it is given, while the serve calls
 * store bytes unchecked, which is how a damaged or badly signed release can be offered.
 */
#include "fakeworld/release_channel_world.hpp"

#include "core/base64.hpp"
#include "core/digest.hpp"
#include "core/ed25519.hpp"

#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <openssl/rand.h>
#include <stdexcept>

namespace nolt::fakeworld {

// The route handler shares ownership of this table, so it stays valid even if the handler outlives
// the ReleaseChannelWorld. The mutex lets a test swap a file while requests are being answered.
struct ReleaseChannelWorld::Files {
    struct File {
        std::string body;
        bool chunked = false;
    };
    std::mutex mutex;
    std::map<std::string, File> by_path;

    // Returns a copy, so the lock is not held while the answer is sent and a later put cannot
    // change a body in flight.
    std::optional<File> find(const std::string& path) {
        std::lock_guard lock(mutex);
        auto it = by_path.find(path);
        if (it == by_path.end()) return std::nullopt;
        return it->second;
    }
    void put(const std::string& path, File file) {
        std::lock_guard lock(mutex);
        by_path[path] = std::move(file);
    }
};

namespace {

constexpr const char* kFolder = "/updates/";

std::uint64_t now_seconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void answer(const ReleaseChannelWorld::Files::File& file, httplib::Response& res) {
    if (!file.chunked) {
        res.set_content(file.body, "application/octet-stream");
        return;
    }
    // The provider runs after the handler has returned, when `file` is gone, so it owns its own
    // copy of the body.
    auto body = std::make_shared<std::string>(file.body);
    res.set_chunked_content_provider("application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
        // A 40,000-byte body goes out as 16,384, 16,384 and 7,232 bytes; the call at offset 40,000
        // then ends the stream. An empty body ends on the first call.
        if (offset >= body->size()) {
            sink.done();
            return true;
        }
        return sink.write(body->data() + offset, std::min<std::size_t>(body->size() - offset, 16 * 1024));
    });
}

}  // namespace

std::string ChannelManifest::canonical() const {
    // The signature covers these exact bytes, so a changed key order or an added space makes a
    // different message. Strings go in unescaped and must hold no quotes, backslashes or control
    // characters.
    return "{\"format\":" + std::to_string(format) + ",\"product\":\"" + product + "\",\"channel\":\"" + channel +
           "\",\"target\":\"" + target + "\",\"version\":\"" + version + "\",\"publishedAt\":" +
           std::to_string(published_at) + ",\"expiresAt\":" + std::to_string(expires_at) +
           ",\"bytes\":" + std::to_string(bytes) + ",\"sha256\":\"" + sha256 + "\"}";
}

std::string ChannelManifest::package_name() const {
    return format == 3 ? "NOLT-Client-" + version + "-x64-setup.exe" : "NOLT-" + version + ".zip";
}

ReleaseChannelWorld::ReleaseChannelWorld(FakeWorld& world) : world_(world), files_(std::make_shared<Files>()) {
    seed_.resize(kEd25519KeyBytes);
    // Any result but 1 means the seed was not filled and would still hold the zeros from resize.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed_.data()), static_cast<int>(seed_.size())) != 1) {
        throw std::runtime_error("release channel: no random seed");
    }
    const auto pair = ed25519_key_pair(seed_);
    if (!pair) throw std::runtime_error("release channel: no key pair");
    public_key_ = base64_encode(pair->public_key);

    // Captures the table and not `this`. Keys are whole request paths, folder included, and must
    // match exactly.
    world_.route_prefix(kHost, "GET", kFolder, [files = files_](const httplib::Request& req, httplib::Response& res) {
        const auto file = files->find(req.path);
        if (!file) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        answer(*file, res);
    });
    const std::string package = stub_package();
    // Signs with seed_, so it has to come after the key pair is made.
    publish(manifest_for(package), package);
}

void ReleaseChannelWorld::use_in_settings() const {
    // Starts from the current settings, so all but these two values are kept.
    Settings s = settings();
    s.release_channel_url = kAddress;
    s.update_public_key = public_key_;
    replace_settings(std::move(s));
}

std::string ReleaseChannelWorld::settings_members() const {
    return std::string("\"release_channel_url\":\"") + kAddress + "\",\"update_public_key\":\"" + public_key_ + "\"";
}

std::filesystem::path ReleaseChannelWorld::marker() const { return world_.folder() / "installer-started.txt"; }

std::string ReleaseChannelWorld::stub_package() const {
    const std::string target = marker().string();
    // The record is written to a ".part" file and then renamed, so a test waiting for the marker
    // does not read half of it. The path stands in single quotes and must contain none.
    return "#!/bin/sh\n"
           "# Stand-in installer: records how it was started.\n"
           "marker='" + target + "'\n"
           "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf 'pwd=%s\\n' \"$(pwd)\"; } > \"$marker.part\"\n"
           "mv \"$marker.part\" \"$marker\"\n";
}

ChannelManifest ReleaseChannelWorld::manifest_for(const std::string& package, const std::string& version) const {
    ChannelManifest m;
    m.version = version;
    // Backdated a minute so that the release already counts as published when checked at once;
    // expiry is then 86,340 seconds from now.
    m.published_at = now_seconds() - 60;
    m.expires_at = m.published_at + 86'400;
    m.bytes = package.size();
    m.sha256 = sha256_hex(package);
    return m;
}

std::string ReleaseChannelWorld::sign(const std::string& message) const {
    // The pair is derived from the seed on each call. Ed25519 is deterministic, so the same
    // message gives the same signature.
    const auto pair = ed25519_key_pair(seed_);
    const auto signature = pair ? ed25519_sign(*pair, message) : std::nullopt;
    if (!signature) throw std::runtime_error("release channel: cannot sign");
    return base64_encode(*signature);
}

std::string ReleaseChannelWorld::envelope_text(const ChannelManifest& manifest, const std::string& signature) {
    return "{\"manifest\":" + manifest.canonical() + ",\"signature\":\"" + signature + "\"}";
}

// The package is not compared with the manifest's size or hash, so a mismatched pair can be
// published. Packages under earlier names stay available.
ChannelManifest ReleaseChannelWorld::publish(const ChannelManifest& manifest, const std::string& package) {
    serve_manifest(envelope_text(manifest, sign(manifest.canonical())));
    serve_package(manifest.package_name(), package);
    return manifest;
}

void ReleaseChannelWorld::serve_manifest(std::string body, bool chunked) {
    files_->put(kManifestPath, {std::move(body), chunked});
}

void ReleaseChannelWorld::serve_package(const std::string& name, std::string body, bool chunked) {
    files_->put(kFolder + name, {std::move(body), chunked});
}

std::size_t ReleaseChannelWorld::manifest_requests() const { return world_.count_requests(kHost, kManifestPath); }

std::size_t ReleaseChannelWorld::package_requests(const std::string& name) const {
    return world_.count_requests(kHost, kFolder + name);
}

}  // namespace nolt::fakeworld
