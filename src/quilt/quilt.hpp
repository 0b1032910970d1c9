// The Quilt loader: the shared loader design with Quilt's settings.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "loader/profile_rules.hpp"
#include "loader/receipt.hpp"
#include "loader/verification.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::quilt {

using Receipt = loader::Receipt;
using Artifact = loader::Artifact;

// Install and repair (the "nolt-quilt" thread body).
void run_quilt_install(const std::filesystem::path& game_root, const std::string& game);
// Capped GET from the Quilt services, stopped by the Quilt cancel flag.
Result<std::string> quilt_get(const http::Client& client, const std::string& url, std::uint64_t cap, bool counting);
// Returns a reference, so setting or clearing it acts on the flag itself.
std::atomic<bool>& quilt_cancel_flag();

// The profile is already parsed JSON; fetching and decoding its text is up to the caller.
Result<std::vector<loader::LoaderLibrary>> parse_quilt_profile(const nlohmann::json& profile, std::string_view game,
                                                                std::string_view loader);
// Needs no Quilt settings, because the receipt type is the one shared by the loaders.
Result<Receipt> parse_quilt_receipt(std::string_view bytes);
// Has two layers to test: first the Result for an error, then the optional, which may be empty
// even on success.
Result<std::optional<std::filesystem::path>> find_quilt_file(const std::filesystem::path& root, std::string_view rel);
// Takes a complete path, unlike its neighbours with a root and a relative part, so a path from
// find_quilt_file fits directly.
Result<std::string> read_quilt_file(const std::filesystem::path& path, std::uint64_t cap);
// The expected size may be left out with std::nullopt; the digest has no such option. The result
// again has two layers.
Result<std::optional<std::uint64_t>> verify_quilt_file(const std::filesystem::path& root, std::string_view rel,
                                                        std::string_view expected_sha256,
                                                        std::optional<std::uint64_t> expected_size);
Result<loader::LoaderInspection> verify_quilt_install(const std::filesystem::path& root, std::string_view game);

}  // namespace nolt::quilt
