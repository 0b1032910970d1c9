// The application configuration: identity, the one window, the security and
// build settings, packaging and package information. Fixed at build time.
#pragma once
#include "app/csp.hpp"
#include "core/result.hpp"
#include "core/settings.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::app {

struct Identity {
    std::string_view product_name;
    std::string_view executable_name;
    std::string_view version;
    std::string_view identifier;  // names the per-user application folder
};

struct WindowConfig {
    std::string_view label = "main";
    std::string_view title = "NOLT Client";
    std::string_view start_page = "index.html";
    int width = 1280;  // inner size, logical pixels
    int height = 800;
    int min_width = 850;
    int min_height = 600;
    bool create_at_start = true;
    bool resizable = true;
    bool decorated = true;
    bool visible = true;
    bool focused = true;
    bool fullscreen = false;
    bool maximized = false;
    bool centred = false;
    bool zoom_keys = false;
};

struct SecurityConfig {
    Policy release;
    Policy development;
    bool freeze_prototype = false;
    bool policy_changes_allowed = true;  // the page script hash joins each HTML page's policy
    std::string_view capability = "nolt-main";
    bool serves_local_files = false;
};

struct BuildConfig {
    std::string_view page_build_folder = "../dist";
    std::string_view development_url = "http://localhost:1420";
    std::uint16_t live_reload_port = 1421;
};

struct PackagingConfig {
    std::array<std::string_view, 4> icon_files{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                               "icons/icon.ico"};
};

struct AppConfig {
    Identity identity;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    BuildConfig build;
    PackagingConfig packaging;
};

// A semantic version (SemVer 2.0.0).
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // after '-', empty when none
    std::string build;        // after '+', empty when none
    bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string build_name;
};

// The program's identity.
Identity app_identity();

// The configuration, with the policies naming the hosts of `settings`.
AppConfig app_config(const Settings& settings);

}  // namespace nolt::app
