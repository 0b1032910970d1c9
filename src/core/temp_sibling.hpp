// Names of temporary files that are renamed over their target when complete.
#pragma once
#include "core/result.hpp"

#include <filesystem>

namespace nolt {

// `<name>.nolt-part-<pid>-<unix ns>-<counter>` in the target's folder. The
// counter is process-wide, so two names of one process never repeat. Creates
// nothing; fails with "Nieprawidłowy plik." when the target has no file name.
Result<std::filesystem::path> temp_sibling_path(const std::filesystem::path& target);

}  // namespace nolt
