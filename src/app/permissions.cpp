#include "app/permissions.hpp"

#include <algorithm>

namespace nolt::app {
namespace {

const ResolvedCommand* find_command(std::span<const ResolvedCommand> table, std::string_view name) {
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const ResolvedCommand& entry, std::string_view key) { return entry.name < key; });
    return it != table.end() && it->name == name ? &*it : nullptr;
}

// Remote entries would carry URL patterns; the program grants none, so a
// remote page never agrees with any entry.
bool origin_agrees(const ResolvedEntry& entry, bool local_page) { return entry.local && local_page; }

bool any_matches(std::span<const std::string_view> patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view p) { return label_matches(p, label); });
}

}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
    // Iterative glob with one backtrack point for the last '*'.
    std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
            ++p;
            ++l;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool is_command_allowed(const PermissionTables& tables, std::string_view name, std::string_view window_label,
                        std::string_view webview_label, bool local_page) {
    if (const auto* denied = find_command(tables.denied, name)) {
        for (const auto& entry : denied->entries) {
            if (origin_agrees(entry, local_page)) return false;
        }
    }
    const auto* allowed = find_command(tables.allowed, name);
    if (allowed == nullptr) return false;
    for (const auto& entry : allowed->entries) {
        if (!origin_agrees(entry, local_page)) continue;
        if ((!webview_label.empty() && any_matches(entry.webviews, webview_label)) ||
            any_matches(entry.windows, window_label)) {
            return true;
        }
    }
    return false;
}

}  // namespace nolt::app
