/*
 * Gathers the settings, the page table and the window icon into one record, then checks the
 * built-in version and development URL. Either check failing returns an error instead of a
 * context. The record keeps only the address of `pages`, so that table must outlive it.
 */
#include "app/context.hpp"

#include "core/url.hpp"
#include "core/settings.hpp"

namespace nolt::app {
namespace {

std::optional<WindowIcon> usable_icon(const WindowIcon& icon) {
    const auto pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    // A negative side wraps in the unsigned product, but the side checks still refuse it.
    if (icon.width < 1 || icon.height < 1 || icon.rgba.size() != pixels * 4) return std::nullopt;
    return icon;
}

}  // namespace

Result<AppContext> build_app_context(const PageTable& pages) {
    AppContext context;
    context.config = app_config(settings());
    context.pages = &pages;
    context.default_window_icon = usable_icon(window_icon());

    NOLT_TRY(SemVer version, parse_semver(context.config.identity.version));
    if (!parse_url(context.config.build.development_url)) {
        return fail("invalid development URL: " + std::string(context.config.build.development_url));
    }
    context.package = PackageInfo{
        .name = std::string(context.config.identity.product_name),
        .version = std::move(version),
        .authors = "you",
        .description = "A launcher for Minecraft: Java Edition",
        .build_name = "nolt-client",
    };
    return context;
}

}  // namespace nolt::app
