// Safe lookups of a loader's stored files under the game root: folders on the
// way are never followed through a link, files are read under a cap.
#pragma once
#include "core/result.hpp"
#include "loader/loader_spec.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::loader {

// The path of a plain file at `rel` under `root`, or nothing when it (or a
// folder on the way) is absent.
Result<std::optional<std::filesystem::path>> find_loader_file(const LoaderSpec& spec,
                                                              const std::filesystem::path& root,
                                                              std::string_view rel);

// The whole file, refused above `cap` bytes.
Result<std::string> read_loader_file(const LoaderSpec& spec, const std::filesystem::path& path, std::uint64_t cap);

// The size of the file at `rel` when it is non-empty, at most 64 MiB, of
// `expected_size` (when given) and of SHA-256 `expected_sha256`; nothing when
// it is absent or differs.
Result<std::optional<std::uint64_t>> verify_loader_file(const LoaderSpec& spec, const std::filesystem::path& root,
                                                        std::string_view rel, std::string_view expected_sha256,
                                                        std::optional<std::uint64_t> expected_size);

}  // namespace nolt::loader
