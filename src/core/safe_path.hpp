// Joining outside relative paths under a data root.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace nolt {

// Longest relative path, in bytes.
inline constexpr std::size_t kMaxRelativePathBytes = 512;

// A write target under `root`: the root and every folder on the way are made
// plain directories (created when missing); the target must be absent or a
// plain file. Creates nothing at the target itself.
Result<std::filesystem::path> join_safe_relative_path(const std::filesystem::path& root, std::string_view relative);

// An installed file under `root`, creating nothing: the root and every folder
// on the way must be absent or plain directories. The final entry is not
// examined; the caller reads it through a plain-file check of its own.
Result<std::filesystem::path> resolve_safe_relative_path(const std::filesystem::path& root, std::string_view relative);

}  // namespace nolt
