// The release channel's signed file: an envelope holding the release manifest
// and an Ed25519 signature over the manifest's canonical bytes. Reading,
// checking, writing and verifying them; pure functions of their arguments.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace nolt::release_update {

// The program's own release, the base of every update comparison.
inline constexpr std::string_view current_release_version = "1.0.0";

struct Manifest {
    std::uint8_t format = 0;
    std::string product;
    std::string channel;
    std::string target;
    std::string version;
    std::uint64_t published_at = 0;  // Unix seconds
    std::uint64_t expires_at = 0;    // Unix seconds
    std::uint64_t bytes = 0;         // size of the package
    std::string sha256;              // of the package, lower-case hex
};

struct Envelope {
    Manifest manifest;
    std::string signature;  // standard Base64 of the 64-byte signature, as received
};

using ReleaseVersion = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// Strict reading of `release.json`: one JSON value, only the table's keys,
// each once, with their JSON types. The error text is the reader's own;
// callers answer "Nieprawidłowy manifest wydania." instead.
Result<Envelope> decode_release_envelope(std::string_view bytes);
// The manifest rules, then its canonical bytes (the signed message).
Result<std::string> check_release_manifest(const Manifest& manifest);
// The canonical bytes: compact JSON, keys in their fixed order.
std::string write_manifest_json(const Manifest& manifest);
// The staged copy: {"manifest":<canonical>,"signature":"<as received>"}.
Result<std::string> write_release_envelope(const Envelope& envelope);
// Rules, signature, clock window and version order; true when the release is
// newer than `current`, false when it is the same version.
Result<bool> verify_release(const Envelope& envelope, std::string_view key, std::string_view current, std::uint64_t now);

Result<ReleaseVersion> parse_release_version(std::string_view text);
// Whole seconds since 1970 of the system clock.
Result<std::uint64_t> unix_time_now();
// Only the installer kind (format 3, closed-beta, NSIS installer) is installed.
Result<void> require_installer_release(const Envelope& envelope);
// "NOLT-Client-{version}-x64-setup.exe" for the installer, "NOLT-{version}.zip" otherwise.
std::string package_file_name(const Manifest& manifest);
// The 32 bytes of a verification key written as 44 canonical Base64 characters.
Result<std::string> decode_verification_key(std::string_view text);

}  // namespace nolt::release_update
