// Where a file that the page saves lands: a safe name in the user's download
// folder that replaces nothing already there.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace nolt::app {

// `suggested` reduced to a safe file name: its last path piece, with control
// characters and "*/:<>?\| replaced, trailing blanks and dots dropped, cut to
// the name length limit; "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// `folder` / the safe name, or the first of "stem (1).ext", "stem (2).ext", ...
// that names no existing entry (a dangling link counts as existing).
std::filesystem::path free_download_path(const std::filesystem::path& folder, std::string_view suggested);

}  // namespace nolt::app
