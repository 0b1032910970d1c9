// The Fabric loader: the shared loader design with Fabric's settings.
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

namespace nolt::fabric {

using Receipt = loader::Receipt;
using Artifact = loader::Artifact;

// Install and repair (the "nolt-fabric" thread body).
void run_fabric_install(const std::filesystem::path& game_root, const std::string& game);
// Capped GET from the Fabric services, stopped by the Fabric cancel flag.
Result<std::string> fabric_get(const http::Client& client, const std::string& url, std::uint64_t cap, bool counting);
std::atomic<bool>& fabric_cancel_flag();

Result<std::vector<loader::LoaderLibrary>> parse_fabric_profile(const nlohmann::json& profile, std::string_view game,
                                                                std::string_view loader);
Result<Receipt> parse_fabric_receipt(std::string_view bytes);
Result<std::optional<std::filesystem::path>> find_fabric_file(const std::filesystem::path& root, std::string_view rel);
Result<std::string> read_fabric_file(const std::filesystem::path& path, std::uint64_t cap);
Result<std::optional<std::uint64_t>> verify_fabric_file(const std::filesystem::path& root, std::string_view rel,
                                                        std::string_view expected_sha256,
                                                        std::optional<std::uint64_t> expected_size);
Result<loader::LoaderInspection> verify_fabric_install(const std::filesystem::path& root, std::string_view game);

}  // namespace nolt::fabric
