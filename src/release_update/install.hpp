// Starting the staged installer: only from an installed copy, only while
// nothing runs that the installer would disturb, and only after proving once
// more that the package is the one the signed manifest describes. The package
// is copied into a sealed memory file while it is hashed, and that file is
// what starts, so the file checked is the file run.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt::release_update {

// The arguments the installer is started with, in this order.
inline constexpr std::string_view kInstallerArguments[] = {"/P", "/UPDATE", "/R"};

// True when `folder` holds the uninstaller as a plain file (not a folder, not a link).
bool is_installed_copy(const std::filesystem::path& folder);

// The body of `nolt_update_install`. The download queue stays held after the
// installer has started.
Result<void> install_staged_update(std::string_view version, std::string_view sha256);

}  // namespace nolt::release_update
