/*
 * Parses semantic versions and assembles the fixed application configuration. The parser cuts a
 * text from the right, first build metadata and then pre-release, and reads the three numbers from
 * what remains. Its helpers check the characters and the numeric rules of each part.
 */
#include "app/config.hpp"

#include "core/app_paths.hpp"

#include <algorithm>
#include <charconv>

namespace nolt::app {
namespace {

bool is_identifier_char(char c) {
    // Compares ASCII ranges directly, so the result does not depend on the locale as std::isalnum
    // would.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric identifier: digits, no leading zero unless it is "0".
Result<std::uint64_t> numeric_identifier(std::string_view text) {
    // "0" passes, while "", "01" and "-1" fail.
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) {
        return fail("invalid version number: " + std::string(text));
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text is all digits by now, so only overflow gets here: 18446744073709551615 fits, one
    // more does not.
    if (error != std::errc() || end != text.data() + text.size()) {
        return fail("version number too large: " + std::string(text));
    }
    return value;
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-]; numeric ones of a
// pre-release may not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    std::size_t start = 0;
    while (true) {
        // The min turns "no further dot" into the end of the text. For "rc.1" the parts end at 2
        // and 4. For "rc." the second part is empty and is refused.
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view part = text.substr(start, dot - start);
        if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
        if (numeric_rule && all_digits(part) && part.size() > 1 && part[0] == '0') return false;
        if (dot == text.size()) return true;
        start = dot + 1;
    }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    std::string_view core = text;
    // Build metadata goes first because it may contain '-': in "1.0.0+a-b" that hyphen must not
    // start a pre-release.
    if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
        version.build = std::string(core.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return fail("invalid build metadata: " + std::string(text));
        core = core.substr(0, plus);
    }
    // The first '-' counts, so "1.0.0-rc-1" gives the pre-release "rc-1".
    if (const std::size_t minus = core.find('-'); minus != std::string_view::npos) {
        version.pre_release = std::string(core.substr(minus + 1));
        if (!valid_identifiers(version.pre_release, true)) return fail("invalid pre-release: " + std::string(text));
        core = core.substr(0, minus);
    }
    const std::size_t first = core.find('.');
    const std::size_t second = first == std::string_view::npos ? first : core.find('.', first + 1);
    if (second == std::string_view::npos) return fail("a version needs three numbers: " + std::string(text));
    NOLT_TRY(version.major, numeric_identifier(core.substr(0, first)));
    NOLT_TRY(version.minor, numeric_identifier(core.substr(first + 1, second - first - 1)));
    NOLT_TRY(version.patch, numeric_identifier(core.substr(second + 1)));
    return version;
}

// Identity holds string views, so these values must outlive each copy of it, as string literals
// do.
Identity app_identity() { return {"NOLT Client", "nolt-launcher", NOLT_VERSION, kAppIdentifier}; }

AppConfig app_config(const Settings& settings) {
    AppConfig config;
    config.identity = app_identity();
    config.windows.push_back(WindowConfig{});
    config.security.release = release_policy(settings);
    config.security.development = development_policy(settings);
    return config;
}

}  // namespace nolt::app
