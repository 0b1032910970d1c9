/*
 * Compares the built-in permission tables with fixed expectations and then tries the check that
 * reads them. The tables have three layers: the capability says which permission sets the main
 * window gets, the manifests say which commands those permissions name, and the resolved list
 * holds the commands that are allowed in the end. The counts depend on each other, so adding or
 * removing a command means changing several of them together. The last tests ask
 * is_command_allowed directly and cover the label patterns for windows.
 */
#include "app/permissions.hpp"

#include "app/command_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace nolt::app {
namespace {

const PermissionTables& tables() { return permission_tables(); }

// Throws when the key is missing, so the test fails with the key in its message.
const PermissionManifest& manifest(std::string_view key) {
    for (const auto& m : tables().manifests) {
        if (m.key == key) return m;
    }
    throw std::logic_error("no manifest " + std::string(key));
}

// Permission identifiers use dashes where command names use underscores: nolt_game_launch becomes
// nolt-game-launch.
std::string dashed(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// Asks as the main window with an empty webview label, on a local page.
bool allowed_from_main(std::string_view name) { return is_command_allowed(tables(), name, "main", "", true); }

TEST(Capability, Fields) {
    const auto& c = tables().capability;
    EXPECT_EQ(c.identifier, "nolt-main");
    EXPECT_EQ(c.description,
              "NOLT local launcher interface only. No shell, filesystem, browser or remote-origin plugin permissions.");
    EXPECT_TRUE(c.local_pages);
    EXPECT_TRUE(c.remote_urls.empty());
    ASSERT_EQ(c.windows.size(), 1u);
    EXPECT_EQ(c.windows[0], "main");
    EXPECT_TRUE(c.webviews.empty());
    // The first entry is core:default. The other 65 match the number of program commands in the
    // resolved list further down.
    ASSERT_EQ(c.permissions.size(), 66u);
    EXPECT_EQ(c.permissions[0], "core:default");
}

TEST(Manifests, KeysInOrder) {
    std::vector<std::string_view> keys;
    for (const auto& m : tables().manifests) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string_view>{"__app-acl__", "core", "core:app", "core:event", "core:image",
                                                   "core:menu", "core:path", "core:resources", "core:tray",
                                                   "core:webview", "core:window", "opener"}));
    EXPECT_TRUE(tables().app_manifest);
}

TEST(Manifests, ApplicationPermissionsNameExactlyOneCommandEach) {
    const auto& app = manifest("__app-acl__");
    EXPECT_TRUE(app.default_set.empty());
    // An allow and a deny permission for each of 67 commands make 134.
    ASSERT_EQ(app.permissions.size(), 134u);
    std::set<std::string> commands;
    for (const auto& p : app.permissions) {
        const bool allow = p.identifier.starts_with("allow-");
        // An allow permission must name its command in the allow list and leave the deny list
        // empty; a deny permission is the mirror image.
        const auto& named = allow ? p.allow : p.deny;
        ASSERT_EQ(named.size(), 1u) << p.identifier;
        EXPECT_TRUE((allow ? p.deny : p.allow).empty()) << p.identifier;
        EXPECT_TRUE(p.scope_urls.empty());
        EXPECT_EQ(p.identifier, (allow ? "allow-" : "deny-") + dashed(named[0]));
        commands.insert(std::string(named[0]));
    }
    // The set merges the allow and deny entry of a command, so 134 permissions leave 67 names.
    EXPECT_EQ(commands.size(), 67u);
    for (const auto& spec : command_table()) EXPECT_TRUE(commands.count(std::string(spec.name))) << spec.name;
    // These two are declared here but not granted; the refusal test below relies on that.
    EXPECT_TRUE(commands.count("nolt_forge_catalog"));
    EXPECT_TRUE(commands.count("nolt_forge_prepare"));
}

TEST(Manifests, CoreSetsAndSizes) {
    // The first number is the count of allow permissions and, equally, of deny permissions; the
    // second is the size of the default set. core:app has 18 of each kind, with 8 entries in its
    // default set.
    const std::map<std::string_view, std::pair<std::size_t, std::size_t>> sizes = {
        {"core:app", {18, 8}},  {"core:event", {4, 4}},   {"core:image", {5, 5}},     {"core:menu", {22, 22}},
        {"core:path", {9, 9}},  {"core:resources", {1, 1}}, {"core:tray", {16, 16}}, {"core:webview", {18, 4}},
        {"core:window", {79, 28}},
    };
    std::size_t allow_total = 0, deny_total = 0;
    for (const auto& [key, size] : sizes) {
        const auto& m = manifest(key);
        std::size_t allows = 0, denies = 0;
        // The conditional selects one of the two counters and the increment applies to it.
        // Anything without the allow- prefix counts as a deny.
        for (const auto& p : m.permissions) (p.identifier.starts_with("allow-") ? allows : denies)++;
        EXPECT_EQ(allows, size.first) << key;
        EXPECT_EQ(denies, size.first) << key;
        EXPECT_EQ(m.default_set.size(), size.second) << key;
        allow_total += allows;
        deny_total += denies;
    }
    EXPECT_EQ(allow_total, 172u);
    EXPECT_EQ(deny_total, 172u);
    const auto& core = manifest("core");
    // The core manifest has no permissions of its own; its default set only refers to the default
    // sets of the nine others.
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_EQ(std::vector<std::string_view>(core.default_set.begin(), core.default_set.end()),
              (std::vector<std::string_view>{"core:path:default", "core:event:default", "core:window:default",
                                             "core:webview:default", "core:app:default", "core:image:default",
                                             "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(Manifests, OpenerIsDeclaredOnly) {
    const auto& opener = manifest("opener");
    std::size_t allows = 0, denies = 0;
    for (const auto& p : opener.permissions) (p.identifier.starts_with("allow-") ? allows : denies)++;
    EXPECT_EQ(allows, 4u);
    EXPECT_EQ(denies, 3u);
    EXPECT_EQ(opener.default_set.size(), 3u);
    for (const auto& p : opener.permissions) {
        if (p.identifier != "allow-default-urls") continue;
        // This permission names no command, only the URL patterns of its scope.
        EXPECT_TRUE(p.allow.empty());
        EXPECT_EQ(std::vector<std::string_view>(p.scope_urls.begin(), p.scope_urls.end()),
                  (std::vector<std::string_view>{"mailto:*", "tel:*", "http://*", "https://*"}));
    }
    // Declaring the manifest grants nothing: no opener command may appear in the resolved list.
    for (const auto& c : tables().allowed) EXPECT_FALSE(c.name.starts_with("opener")) << c.name;
}

TEST(Resolved, OneHundredSixtyTwoCommandsEachWithOneLocalMainEntry) {
    // 65 program commands plus the 97 entries in the default sets of the core manifests give 162.
    ASSERT_EQ(tables().allowed.size(), 162u);
    EXPECT_TRUE(tables().denied.empty());
    EXPECT_TRUE(std::is_sorted(tables().allowed.begin(), tables().allowed.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    std::map<std::string, int> per_plugin;
    for (const auto& c : tables().allowed) {
        ASSERT_EQ(c.entries.size(), 1u) << c.name;
        const auto& e = c.entries[0];
        EXPECT_TRUE(e.local);
        EXPECT_TRUE(e.webviews.empty());
        ASSERT_EQ(e.windows.size(), 1u);
        EXPECT_EQ(e.windows[0], "main");
        const auto bar = c.name.find('|');
        // Groups by the part before the bar, so core:window|is_fullscreen counts for core:window.
        // Names without a bar are the program's own.
        per_plugin[bar == std::string_view::npos ? "program" : std::string(c.name.substr(0, bar))]++;
    }
    EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"program", 65},      {"core:app", 8},    {"core:event", 4},
                                                      {"core:image", 5},    {"core:menu", 22},  {"core:path", 9},
                                                      {"core:resources", 1}, {"core:tray", 16}, {"core:webview", 4},
                                                      {"core:window", 28}}));
}

// Adding a command to the table without granting it makes this test fail.
TEST(Check, ProgramCommandsPassFromMainOnALocalPage) {
    for (const auto& spec : command_table()) EXPECT_TRUE(allowed_from_main(spec.name)) << spec.name;
}

TEST(Check, Refusals) {
    // Covers declared but ungranted commands, misspellings in case and length, and core or opener
    // commands outside the granted sets. The comparison must be exact.
    for (const char* name : {"nolt_forge_catalog", "nolt_forge_prepare", "nolt_game_launc", "NOLT_GAME_LAUNCH",
                             "nolt_Game_launch", "nolt_game_launch ", "", "core:window|set_fullscreen",
                             "core:app|exit", "opener|open_url", "core:webview|create_webview"}) {
        EXPECT_FALSE(allowed_from_main(name)) << name;
    }
    EXPECT_FALSE(is_command_allowed(tables(), "nolt_game_launch", "other", "", true));
    EXPECT_FALSE(is_command_allowed(tables(), "nolt_game_launch", "", "", true));
    // The window label is right, but a page that is not local is refused anyway.
    EXPECT_FALSE(is_command_allowed(tables(), "nolt_game_launch", "main", "main", false));
}

TEST(Check, GrantedCoreCommands) {
    for (const char* name : {"core:window|is_fullscreen", "core:image|new", "core:menu|new", "core:tray|new",
                             "core:webview|internal_toggle_devtools", "core:path|join"}) {
        EXPECT_TRUE(allowed_from_main(name)) << name;
    }
}

TEST(Check, LabelPatterns) {
    EXPECT_TRUE(label_matches("main", "main"));
    EXPECT_FALSE(label_matches("main", "main2"));
    EXPECT_FALSE(label_matches("main", "Main"));
    EXPECT_TRUE(label_matches("*", ""));
    EXPECT_TRUE(label_matches("ma*", "main"));
    EXPECT_TRUE(label_matches("*in", "main"));
    // Each star takes as much as it needs: here the first covers "x" and the second "xx". With one
    // more "x" at the end the match fails, because the pattern must cover the whole label.
    EXPECT_TRUE(label_matches("m*a*n", "mxaxxn"));
    EXPECT_FALSE(label_matches("m*a*n", "mxaxxnx"));
    EXPECT_TRUE(label_matches("m?in", "main"));
    // A question mark stands for exactly one character, whereas a star may also match nothing.
    EXPECT_FALSE(label_matches("m?in", "min"));
}

}  // namespace
}  // namespace nolt::app
