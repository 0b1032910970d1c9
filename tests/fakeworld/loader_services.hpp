// The Fabric and Quilt metadata services and the Maven repositories their
// profiles may name (Fabric's, Quilt's release repository and Maven Central),
// played by the fake world on the hosts of the settings in force.
#pragma once
#include "fakeworld/fake_world.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

enum class LoaderService { fabric, quilt };

// How a repository publishes a jar's ".sha256" file.
enum class Sidecar {
    plain,               // 64 lower-case hex digits
    upper_with_newline,  // 64 upper-case hex digits and "\n"
    with_file_name,      // "digest  name.jar", which the loaders refuse
    missing,             // 404
};

struct FakeJar {
    std::string coordinate;  // "group:artifact:version"
    std::string repository;  // base URL ending in '/', as the profile's "url" gives it
    std::string bytes;
    bool digest_in_profile = true;
    bool size_in_profile = true;
    Sidecar sidecar = Sidecar::plain;
    // Sends the body in small pieces with pauses, for cancel tests.
    bool slow = false;
};

struct FakeLoaderRelease {
    LoaderService service = LoaderService::fabric;
    std::string game;
    std::string loader;
    std::vector<FakeJar> jars;
};

class LoaderServices {
public:
    explicit LoaderServices(FakeWorld& world);

    // Base URLs of the settings in force.
    static std::string fabric_maven();
    static std::string quilt_maven();
    static std::string maven_central();
    static std::string meta_host(LoaderService service);
    // "/v2/versions/loader/{game}" or "/v3/...".
    static std::string list_path(LoaderService service, const std::string& game);
    static std::string profile_path(LoaderService service, const std::string& game, const std::string& loader);
    // "g/r/o/u/p/artifact/version/artifact-version.jar".
    static std::string maven_path(const std::string& coordinate);
    // The host and the path of a jar in its repository.
    static std::pair<std::string, std::string> jar_location(const FakeJar& jar);

    // A small release: the loader and mappings jars and two more libraries,
    // one of them without digest or size (its sidecar is fetched).
    static FakeLoaderRelease typical_release(LoaderService service, const std::string& game, const std::string& loader);
    // The profile document the service would send for `release`.
    static std::string profile_of(const FakeLoaderRelease& release);

    // Serves the loader list of a game version as given.
    void serve_list(LoaderService service, const std::string& game, const std::string& list_json);
    // A list naming `loader` as the only stable entry, after a pre-release.
    void serve_stable_list(LoaderService service, const std::string& game, const std::string& loader);
    // Serves the profile (generated, or `profile_bytes` as given) and every jar
    // with its sidecar. Returns the profile bytes.
    std::string serve_release(const FakeLoaderRelease& release,
                              const std::optional<std::string>& profile_bytes = std::nullopt);
    // Serves the list and the release in one step.
    std::string serve_typical(LoaderService service, const std::string& game, const std::string& loader);

private:
    struct Served;
    // Serves `body` at host and path, replacing what an earlier call served
    // there; nullopt answers 404 from then on.
    void put(const std::string& host, const std::string& path, std::optional<std::string> body,
             std::string content_type, bool slow = false);

    FakeWorld& world_;
    std::shared_ptr<Served> served_;
};

}  // namespace nolt::fakeworld
