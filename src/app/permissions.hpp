// The command permissions: the capability, the permission manifests and the
// resolved grant per command. All of it is constant data generated at build
// time from capabilities/ and permissions/ by tools/gen_permissions.py.
#pragma once
#include <span>
#include <string_view>

namespace nolt::app {

struct Permission {
    std::string_view identifier;
    std::span<const std::string_view> allow;       // commands it allows
    std::span<const std::string_view> deny;        // commands it denies
    std::span<const std::string_view> scope_urls;  // URL patterns of its scope, if any
};

struct PermissionManifest {
    std::string_view key;  // "__app-acl__", "core", "core:window", ..., "opener"
    std::span<const std::string_view> default_set;
    std::span<const Permission> permissions;
};

struct Capability {
    std::string_view identifier;
    std::string_view description;
    bool local_pages;
    std::span<const std::string_view> remote_urls;
    std::span<const std::string_view> windows;
    std::span<const std::string_view> webviews;
    std::span<const std::string_view> permissions;
};

// One grant of a command: who may call it.
struct ResolvedEntry {
    std::span<const std::string_view> windows;   // window-label patterns
    std::span<const std::string_view> webviews;  // webview-label patterns
    bool local;                                  // granted to the program's own pages (never to remote ones)
};

struct ResolvedCommand {
    // Program commands by their plain names; core commands as
    // "<manifest key>|<command>", e.g. "core:window|is_fullscreen".
    std::string_view name;
    std::span<const ResolvedEntry> entries;
};

struct PermissionTables {
    Capability capability;
    std::span<const PermissionManifest> manifests;  // in key order
    std::span<const ResolvedCommand> allowed;       // sorted by name
    std::span<const ResolvedCommand> denied;        // sorted by name
    bool app_manifest;                              // the program has a manifest of its own
};

const PermissionTables& permission_tables();

// The shell's check of one call: refused when a deny entry agrees with the
// page, passed when an allow entry agrees with the page and the labels.
bool is_command_allowed(const PermissionTables& tables, std::string_view name, std::string_view window_label,
                        std::string_view webview_label, bool local_page);

// Label patterns: '*' any run of characters, '?' any one character.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace nolt::app
