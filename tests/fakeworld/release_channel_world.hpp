// The signed release channel, played by the fake world on
// https://updates.nolt.test/updates/: `release.json` and the installer package
// beside it. A signing key pair is made afresh for each world; only its public
// half leaves this file (into the settings). The package is a shell script that
// records its arguments and working folder in a marker file.
#pragma once
#include "fakeworld/fake_world.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nolt::fakeworld {

// The nine manifest values as the channel publishes them.
struct ChannelManifest {
    std::uint64_t format = 3;
    std::string product = "NOLT Client";
    std::string channel = "closed-beta";
    std::string target = "windows-x64-nsis-installer";
    std::string version = "1.0.1";
    std::uint64_t published_at = 0;
    std::uint64_t expires_at = 0;
    std::uint64_t bytes = 0;
    std::string sha256;

    // The signed message: compact JSON with the keys in their fixed order.
    std::string canonical() const;
    // "NOLT-Client-{version}-x64-setup.exe" (or the zip name for format 2).
    std::string package_name() const;
};

class ReleaseChannelWorld {
public:
    static constexpr const char* kHost = "updates.nolt.test";
    static constexpr const char* kAddress = "https://updates.nolt.test/updates/";
    static constexpr const char* kManifestPath = "/updates/release.json";

    // Publishes a good release (version 1.0.1, valid from a minute ago for a
    // day) with the stub installer, whose marker file is `marker()`.
    explicit ReleaseChannelWorld(FakeWorld& world);

    // The standard Base64 of the public key, for the settings.
    const std::string& public_key() const { return public_key_; }
    // Sets the channel address and this key in the core's settings.
    void use_in_settings() const;
    // The settings members for a harness settings file.
    std::string settings_members() const;

    // Where the stub installer records what it was started with: one line per
    // argument, then "pwd=" and its working folder.
    std::filesystem::path marker() const;
    // The stub installer's bytes.
    std::string stub_package() const;

    // A manifest describing `package` that passes every rule now.
    ChannelManifest manifest_for(const std::string& package, const std::string& version = "1.0.1") const;
    std::string sign(const std::string& message) const;  // standard Base64
    // {"manifest":{...},"signature":"..."} with the manifest's keys in order.
    static std::string envelope_text(const ChannelManifest& manifest, const std::string& signature);

    // Serves `manifest` signed, with `package` at its package name. Returns
    // the manifest.
    ChannelManifest publish(const ChannelManifest& manifest, const std::string& package);
    // Serves `body` as release.json as it is; chunked sends it without a length.
    void serve_manifest(std::string body, bool chunked = false);
    // Serves `body` at the package name; chunked sends it without a length.
    void serve_package(const std::string& name, std::string body, bool chunked = false);

    std::size_t manifest_requests() const;
    std::size_t package_requests(const std::string& name) const;

    struct Files;

private:
    FakeWorld& world_;
    std::shared_ptr<Files> files_;
    std::string seed_;
    std::string public_key_;
};

}  // namespace nolt::fakeworld
