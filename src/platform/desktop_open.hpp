// Hands an address or a folder to the desktop's default handler (the browser
// for a URL, the file manager for a folder), the way a user's double click
// would. The target travels as the handler's only argument, never through a
// shell.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string>

namespace nolt::platform {

// The desktop's own opener.
std::filesystem::path default_desktop_opener();

// Runs `opener` with `target` as its only argument and waits for it. The
// error (the system's text, or the opener's exit code) is for the caller to
// turn into its own message.
Result<void> open_with_desktop(const std::string& target, const std::filesystem::path& opener = default_desktop_opener());

}  // namespace nolt::platform
