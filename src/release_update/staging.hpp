// Staging: the package the channel's manifest describes is downloaded into a
// fresh folder under `verified-releases`, proven against the signed manifest
// while it is written and again from the disk, kept beside a copy of the
// envelope, and remembered for this session only. Verification and install
// accept only the package staged in the running session.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "platform/file_system.hpp"
#include "release_update/envelope.hpp"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace nolt::release_update {

// The staging root inside the application's local data folder.
inline constexpr const char* kStagingRootName = "verified-releases";

struct StagedUpdate {
    std::string version;
    std::uint64_t bytes = 0;
    std::string sha256;
    std::filesystem::path folder;  // the staging folder
    std::string archive;           // the package file name in it
};

struct StagedRelease {
    StagedUpdate staged;
    std::filesystem::path package;  // full path of the staged package
    Envelope envelope;              // read back from the staging folder
};

nlohmann::ordered_json staged_update_to_json(const StagedUpdate& staged);

// The body of `nolt_update_stage`: the channel's release of exactly this
// version and digest, staged under `staging_root`.
Result<StagedUpdate> stage_update(const std::filesystem::path& staging_root, std::string_view version,
                                  std::string_view sha256);
// Streams the answer body into a new staging folder (see stage_update).
Result<StagedUpdate> download_and_stage_release(const std::filesystem::path& staging_root, const Envelope& envelope,
                                                http::Response& response, std::string_view key);

// Reads `file` from its position to its end, proving its size and SHA-256
// against the manifest; each piece read is handed to `sink` first, when given.
using PieceSink = std::function<Result<void>(std::span<const char>)>;
Result<void> check_package_stream(const platform::Fd& file, const Manifest& manifest, const PieceSink& sink = {});
Result<void> check_staged_package(const std::filesystem::path& path, const Manifest& manifest);

// The release staged in this session, its envelope read back from the disk
// and verified again, still describing exactly the staged package.
Result<StagedRelease> load_staged_release();
// The body of `nolt_update_verify_staged`.
Result<StagedUpdate> verify_staged_update();

#ifdef NOLT_TEST_HOOKS
// Empties the session's record, or marks its lock failed.
void forget_staged_update_for_tests();
void poison_staged_update_for_tests(bool poisoned);
#endif

}  // namespace nolt::release_update
