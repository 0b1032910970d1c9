// Showing one folder of a prepared instance in the desktop's file manager.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace nolt::instance_store {

// Both say that the opener program cannot be found: its folder is missing, or
// the program itself is.
inline constexpr const char* kOpenerFolderMissingMessage = "Nie znaleziono katalogu Windows.";
inline constexpr const char* kOpenerMissingMessage = "Nie znaleziono Eksploratora Windows.";

// Hands `folder` to `opener` as its only argument; the opener must be an
// absolute path naming an existing file (a link to one counts).
Result<void> open_folder_with(const std::filesystem::path& folder, const std::filesystem::path& opener);

// Hands the folder of `kind` (see instance_folder) to `opener` as its only
// argument; the opener must be an absolute path naming an existing file.
Result<void> open_instance_folder(const std::filesystem::path& game_root, std::string_view id, std::string_view kind,
                                  const std::filesystem::path& opener);

}  // namespace nolt::instance_store
