// The generated application context: the constant record start-up builds
// once and hands to the window shell.
#pragma once
#include "app/config.hpp"
#include "app/page_files.hpp"
#include "core/result.hpp"

#include <optional>
#include <span>

namespace nolt::app {

// Straight-alpha RGBA pixels, 4 bytes a pixel, rows top to bottom.
struct WindowIcon {
    std::span<const unsigned char> rgba;
    int width = 0;
    int height = 0;
};

// The application's 128 x 128 picture, the same as icons/128x128.png,
// embedded at build time.
WindowIcon window_icon();

struct AppContext {
    AppConfig config;
    const PageTable* pages = nullptr;
    std::optional<WindowIcon> default_window_icon;  // absent when unusable
    PackageInfo package;
};

// Builds the context around `pages`. Reads no file; fails only if one of the
// built-in constants (the version, the development URL) does not parse.
Result<AppContext> build_app_context(const PageTable& pages);

}  // namespace nolt::app
