// The running program's own executable file.
#pragma once
#include "core/result.hpp"

#include <filesystem>

namespace nolt::platform {

// The absolute path of the running executable; the system's error text when
// it cannot be read.
Result<std::filesystem::path> own_executable_path();

}  // namespace nolt::platform
