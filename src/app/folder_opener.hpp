// The program that shows folders in the desktop's file manager.
#pragma once
#include <filesystem>

namespace nolt::app {

// The desktop's own opener; with the test hooks, the `desktopOpener` setting
// when one is given.
std::filesystem::path folder_opener();

}  // namespace nolt::app
