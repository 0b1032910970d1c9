/*
 * Builds loader releases with generated jar bytes and publishes their lists, profiles, jars and
 * digest sidecars as GET routes of a FakeWorld. A release passes through `serve_release` into
 * `put`, which stores each body in a table shared with the route handlers. The handlers read that
 * table when a request comes, so a later `put` changes an answer without a new route. Hosts are
 * read from the settings at each call, so the settings must be in place before a release is built
 * and stay the same until it is served.
 */
#include "fakeworld/loader_services.hpp"

#include "core/digest.hpp"
#include "core/settings.hpp"

#include <chrono>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace nolt::fakeworld {
namespace {

constexpr std::string_view kHttps = "https://";

// Changes only a to f, which is all a hex digest needs.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text comes back.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Sends `body` with its length announced, 4 KiB at a time with a pause after
// each piece, so a cancel can land in the middle.
void serve_slowly(httplib::Response& res, std::shared_ptr<const std::string> body) {
    // The lambda's copy of `body` keeps the bytes alive after the route handler has returned,
    // while the server is still asking for pieces.
    res.set_content_provider(body->size(), "application/java-archive",
                             [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                 // The last piece is whatever remains: 90000 bytes go out as 21
                                 // pieces of 4096 and one of 3984, which takes at least 440 ms.
                                 const std::size_t n = std::min<std::size_t>(4096, body->size() - offset);
                                 return sink.write(body->data() + offset, n);
                             });
}

}  // namespace

// Owned jointly by LoaderServices and its route handlers, so the routes can still answer after the
// LoaderServices object is gone. Every access to `entries` takes `mutex`, because handlers run on
// the server's threads.
struct LoaderServices::Served {
    struct Entry {
        // Only nullopt means 404; an empty string is served as an empty body.
        std::optional<std::string> body;
        std::string content_type;
        bool slow = false;
    };
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Entry> entries;
};

LoaderServices::LoaderServices(FakeWorld& world) : world_(world), served_(std::make_shared<Served>()) {}

void LoaderServices::put(const std::string& host, const std::string& path, std::optional<std::string> body,
                         std::string content_type, bool slow) {
    const auto key = std::make_pair(host, path);
    bool routed = false;
    {
        std::lock_guard lock(served_->mutex);
        routed = served_->entries.contains(key);
        // The entry is stored before its route is added, so the first request already finds it.
        served_->entries[key] = {std::move(body), std::move(content_type), slow};
    }
    if (routed) return;
    // The handler captures the table and the key by value and not `this`, which may be destroyed
    // before the world.
    world_.route(host, "GET", path, [served = served_, key](const httplib::Request&, httplib::Response& res) {
        Served::Entry entry;
        {
            std::lock_guard lock(served->mutex);
            // The entry is copied under the lock and answered outside it, so a long answer doesn't
            // block other requests or a `put`.
            entry = served->entries[key];
        }
        if (!entry.body) {
            res.status = 404;
            res.set_content("not found", "text/plain");
        } else if (entry.slow) {
            serve_slowly(res, std::make_shared<const std::string>(std::move(*entry.body)));
        } else {
            res.set_content(*entry.body, entry.content_type);
        }
    });
}

// The base URLs must end in a slash, since `jar_location` appends the Maven path directly to them.
std::string LoaderServices::fabric_maven() { return std::string(kHttps) + settings().fabric_maven_host + "/"; }
std::string LoaderServices::quilt_maven() {
    return std::string(kHttps) + settings().quilt_maven_host + "/repository/release/";
}
std::string LoaderServices::maven_central() { return std::string(kHttps) + settings().maven_central_host + "/maven2/"; }

std::string LoaderServices::meta_host(LoaderService service) {
    return service == LoaderService::fabric ? settings().fabric_meta_host : settings().quilt_meta_host;
}

std::string LoaderServices::list_path(LoaderService service, const std::string& game) {
    return std::string(service == LoaderService::fabric ? "/v2" : "/v3") + "/versions/loader/" + game;
}

// The profile lies below the list path: Fabric, game 1.21 and loader 0.16.0 give
// "/v2/versions/loader/1.21/0.16.0/profile/json".
std::string LoaderServices::profile_path(LoaderService service, const std::string& game, const std::string& loader) {
    return list_path(service, game) + "/" + loader + "/profile/json";
}

// Expects both colons. Only the dots of the group become slashes: "org.ow2.asm:asm:9.6" gives
// "org/ow2/asm/asm/9.6/asm-9.6.jar".
std::string LoaderServices::maven_path(const std::string& coordinate) {
    const auto first = coordinate.find(':');
    const auto second = coordinate.find(':', first + 1);
    std::string group = coordinate.substr(0, first);
    for (char& c : group) {
        if (c == '.') c = '/';
    }
    const std::string artifact = coordinate.substr(first + 1, second - first - 1);
    const std::string version = coordinate.substr(second + 1);
    return group + "/" + artifact + "/" + version + "/" + artifact + "-" + version + ".jar";
}

std::pair<std::string, std::string> LoaderServices::jar_location(const FakeJar& jar) {
    const std::string rest = jar.repository.substr(kHttps.size());
    const auto slash = rest.find('/');
    return {rest.substr(0, slash), rest.substr(slash) + maven_path(jar.coordinate)};
}

FakeLoaderRelease LoaderServices::typical_release(LoaderService service, const std::string& game,
                                                  const std::string& loader) {
    FakeLoaderRelease release{service, game, loader, {}};
    auto jar = [](std::string coordinate, std::string repository, std::size_t size) {
        std::string bytes;
        // The bytes depend only on coordinate and size, so a library shared by two releases, such
        // as asm, keeps its digest when both are served at one path.
        for (std::size_t i = 0; bytes.size() < size; ++i) bytes += coordinate + "#" + std::to_string(i) + ";";
        bytes.resize(size);
        return FakeJar{std::move(coordinate), std::move(repository), std::move(bytes)};
    };
    // Both branches keep the same order, libraries at 0 and 1, mappings at 2 and loader at 3,
    // because the code below picks jars by index.
    if (service == LoaderService::fabric) {
        release.jars.push_back(jar("org.ow2.asm:asm:9.6", fabric_maven(), 3000));
        release.jars.push_back(jar("net.fabricmc:sponge-mixin:0.13.3+mixin.0.8.5", fabric_maven(), 90000));
        release.jars.push_back(jar("net.fabricmc:intermediary:" + game, fabric_maven(), 2000));
        release.jars.push_back(jar("net.fabricmc:fabric-loader:" + loader, fabric_maven(), 70000));
    } else {
        release.jars.push_back(jar("org.ow2.asm:asm:9.6", maven_central(), 3000));
        release.jars.push_back(jar("net.fabricmc:sponge-mixin:0.13.3+mixin.0.8.5", fabric_maven(), 90000));
        release.jars.push_back(jar("org.quiltmc:hashed:" + game, quilt_maven(), 2000));
        release.jars.push_back(jar("org.quiltmc:quilt-loader:" + loader, quilt_maven(), 70000));
    }
    // The mappings and the loader come without digest or size, as the real
    // services send them; their digests come from the sidecar files.
    for (std::size_t i = 2; i < 4; ++i) {
        release.jars[i].digest_in_profile = false;
        release.jars[i].size_in_profile = false;
    }
    // A reader has to drop the newline and ignore letter case before this digest matches a
    // lower-case one.
    release.jars[3].sidecar = Sidecar::upper_with_newline;
    return release;
}

std::string LoaderServices::profile_of(const FakeLoaderRelease& release) {
    const bool fabric = release.service == LoaderService::fabric;
    nlohmann::ordered_json profile;
    profile["id"] = std::string(fabric ? "fabric-loader-" : "quilt-loader-") + release.loader + "-" + release.game;
    profile["inheritsFrom"] = release.game;
    profile["releaseTime"] = "2024-07-07T02:04:14+0000";
    if (fabric) profile["type"] = "release";
    profile["mainClass"] = fabric ? "net.fabricmc.loader.impl.launch.knot.KnotClient"
                                  : "org.quiltmc.loader.impl.launch.knot.KnotClient";
    // The JVM argument is one string with spaces inside it; splitting it at spaces would change
    // its meaning.
    profile["arguments"] = {{"game", nlohmann::ordered_json::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}};
    // `libraries` refers into `profile`, whose ordered members sit in a vector, so adding a member
    // to `profile` during the loop could leave the reference dangling.
    auto& libraries = profile["libraries"] = nlohmann::ordered_json::array();
    for (const FakeJar& jar : release.jars) {
        nlohmann::ordered_json entry;
        entry["name"] = jar.coordinate;
        entry["url"] = jar.repository;
        // Digest and size come from the bytes that will be served; a switched-off member is left
        // out, not sent as null.
        if (jar.digest_in_profile) entry["sha256"] = sha256_hex(jar.bytes);
        if (jar.size_in_profile) entry["size"] = jar.bytes.size();
        libraries.push_back(std::move(entry));
    }
    return profile.dump();
}

void LoaderServices::serve_list(LoaderService service, const std::string& game, const std::string& list_json) {
    put(meta_host(service), list_path(service, game), list_json, "application/json");
}

void LoaderServices::serve_stable_list(LoaderService service, const std::string& game, const std::string& loader) {
    nlohmann::json list = nlohmann::json::array();
    // This entry is flagged stable too, so only the suffix in its version gives it away as a
    // pre-release.
    list.push_back({{"loader", {{"version", "9.9.9-beta.1"}, {"stable", true}}}});
    list.push_back({{"loader", {{"version", loader}, {"stable", true}, {"maven", "x:y:" + loader}}},
                    {"intermediary", {{"version", game}}}});
    list.push_back({{"loader", {{"version", "0.1.0"}, {"stable", false}}}});
    serve_list(service, game, list.dump());
}

std::string LoaderServices::serve_release(const FakeLoaderRelease& release,
                                          const std::optional<std::string>& profile_bytes) {
    // Given bytes are served unchecked, so a profile may deliberately disagree with the jars of
    // `release`.
    const std::string profile = profile_bytes ? *profile_bytes : profile_of(release);
    put(meta_host(release.service), profile_path(release.service, release.game, release.loader), profile,
        "application/json");
    for (const FakeJar& jar : release.jars) {
        const auto [host, path] = jar_location(jar);
        put(host, path, jar.bytes, "application/java-archive", jar.slow);
        const std::string digest = sha256_hex(jar.bytes);
        // Stays nullopt for `Sidecar::missing`. `put` is called even then, so a sidecar served
        // earlier at this path turns into a 404.
        std::optional<std::string> sidecar;
        switch (jar.sidecar) {
            case Sidecar::plain: sidecar = digest; break;
            case Sidecar::upper_with_newline: sidecar = upper(digest) + "\n"; break;
            case Sidecar::with_file_name: sidecar = digest + "  " + file_name_of(path); break;
            case Sidecar::missing: break;
        }
        put(host, path + ".sha256", sidecar, "text/plain");
    }
    return profile;
}

std::string LoaderServices::serve_typical(LoaderService service, const std::string& game, const std::string& loader) {
    serve_stable_list(service, game, loader);
    return serve_release(typical_release(service, game, loader));
}

}  // namespace nolt::fakeworld
