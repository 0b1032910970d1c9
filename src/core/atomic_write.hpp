// Replacing a small stored file so readers see the old or the new file whole.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt {

// Writes `bytes` to a new temporary sibling, flushes it to disk and renames it
// over `target` (which must be absent or a plain file). The target's folder
// must exist. On failure the target is unchanged and the temporary is removed.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace nolt
