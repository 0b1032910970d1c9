// Where the per-user local application data lives on this system.
#pragma once
#include "core/result.hpp"

#include <filesystem>

namespace nolt::platform {

// The per-user local data folder: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share. Fails with "unknown path" when neither can be found.
Result<std::filesystem::path> local_data_folder();

}  // namespace nolt::platform
