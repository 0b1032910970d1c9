// A file written into an instance from the repository: it comes into being
// complete or not at all, and never replaces an existing file.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt::modrinth {

inline constexpr const char* kTargetExistsMessage = "Plik docelowy już istnieje.";

// Writes `bytes` to a new temporary file beside `target` (created new,
// flushed to disk), then makes `target` a hard link to it, which fails when
// the target has appeared meanwhile. The temporary file is always removed.
Result<void> write_new_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace nolt::modrinth
