/*
 * Hands each window the icon and then starts the session restore; a window whose icon fails costs
 * one line on standard error and stops neither the other windows nor the restore.
 */
#include "shell/setup_app.hpp"

#include "app/startup_restore.hpp"

#include <cstdio>
#include <string>

namespace nolt::shell {
namespace {

constexpr std::string_view kIconFailure = "NOLT window icon: ";

}  // namespace

void setup_app(std::span<MainWindow* const> windows, const app::WindowIcon& icon) {
    for (MainWindow* window : windows) {
        if (auto set = window->set_icon(icon); !set) {
            const std::string line = std::string(kIconFailure) + set.error() + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    app::start_startup_session_restore();
}

}  // namespace nolt::shell
