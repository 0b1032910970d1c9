// The setup step, run once right after the window has opened.
#pragma once
#include "app/context.hpp"
#include "shell/main_window.hpp"

#include <span>

namespace nolt::shell {

// Gives every window the application's icon (writing "NOLT window icon: "
// and the cause to standard error for one that cannot take it) and starts the
// one background restore of the remembered session. Always succeeds.
void setup_app(std::span<MainWindow* const> windows, const app::WindowIcon& icon);

}  // namespace nolt::shell
