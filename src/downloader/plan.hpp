// Which game files a release needs on the target system, and from where: the client
// jar, the libraries the rules allow, the log configuration and every asset
// object, each with its only URL, its SHA-1 and its exact size.
#pragma once
#include "core/download_task.hpp"
#include "core/result.hpp"
#include "downloader/asset_index.hpp"
#include "platform/target_system.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::downloader {

using nolt::DownloadTask;

inline constexpr std::size_t kMaxLibraries = 500;
inline constexpr std::size_t kMaxAssetObjects = 50'000;
inline constexpr std::uint64_t kMaxPlanBytes = 5'368'709'120;

using PlanMap = std::map<std::string, DownloadTask>;

// The whole plan in ascending byte order of `path`.
Result<std::vector<DownloadTask>> build_vanilla_plan(std::string_view version_id, const nlohmann::json& version_document,
                                                     const nlohmann::json& asset_index,
                                                     const platform::TargetSystem& target);
// The same with the asset index read by read_asset_index.
Result<std::vector<DownloadTask>> build_vanilla_plan(std::string_view version_id, const nlohmann::json& version_document,
                                                     const AssetIndex& asset_index,
                                                     const platform::TargetSystem& target);

// Whether a library entry's rules allow it on `target`.
Result<bool> evaluate_library_rules(const nlohmann::json& library, const platform::TargetSystem& target);

// A task from a value with "sha1", "size" and "url" whose URL is the data
// host's object URL for that SHA-1 and `file_name`.
Result<DownloadTask> client_jar_task(const nlohmann::json& value, const std::string& target, std::string_view file_name);

// A task from a value with "url", "sha1" and "size"; the URL must equal `expected_url`.
Result<DownloadTask> make_download_task(const nlohmann::json& value, const std::string& target,
                                        const std::string& expected_url);

// Adds the task, keeps an identical one, refuses a different one on the same path.
Result<void> insert_plan_entry(PlanMap& plan, DownloadTask task);

// At most 512 bytes, every '/'-separated piece a safe segment.
bool is_safe_relative_path(std::string_view text);

}  // namespace nolt::downloader
