/*
 * Checks the content security policy as a table from directive to sources, and the header text
 * made from it. The release and development policies both take their outside hosts from the
 * settings, and policy_header() joins a policy into one line and adds script hashes on the way.
 */
#include "app/csp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolt::app {
namespace {

// Sets only the two hosts that the policies read, so the expected texts do not depend on the
// default settings.
Settings test_settings() {
    Settings settings;
    settings.mojang_meta_host = "piston-meta.mojang.com";
    settings.modrinth_cdn_host = "cdn.modrinth.com";
    return settings;
}

TEST(ReleasePolicy, HasTheTwelveDirectives) {
    const Policy expected = {
        {"base-uri", "'none'"},
        {"connect-src", "'self' https://piston-meta.mojang.com"},
        {"default-src", "'self'"},
        {"font-src", "'self'"},
        {"form-action", "'none'"},
        {"frame-ancestors", "'none'"},
        {"frame-src", "'none'"},
        {"img-src", "'self' data: blob: https://cdn.modrinth.com"},
        {"media-src", "'self' blob:"},
        {"object-src", "'none'"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
    };
    EXPECT_EQ(release_policy(test_settings()), expected);
}

TEST(ReleasePolicy, NamesTheOutsideHostsOfTheSettings) {
    Settings settings = test_settings();
    settings.mojang_meta_host = "meta.test";
    settings.modrinth_cdn_host = "cdn.test";
    const Policy policy = release_policy(settings);
    EXPECT_EQ(policy.at("connect-src"), "'self' https://meta.test");
    EXPECT_EQ(policy.at("img-src"), "'self' data: blob: https://cdn.test");
}

TEST(DevelopmentPolicy, DiffersOnlyInConnectAndScriptSources) {
    const Policy release = release_policy(test_settings());
    const Policy development = development_policy(test_settings());
    // Equal sizes, together with at(), which throws for a missing directive, show that both
    // policies have the same set of directives.
    ASSERT_EQ(development.size(), release.size());
    for (const auto& [directive, sources] : release) {
        if (directive == "connect-src" || directive == "script-src") continue;
        EXPECT_EQ(development.at(directive), sources) << directive;
    }
    EXPECT_EQ(development.at("connect-src"),
              "'self' https://piston-meta.mojang.com ws://localhost:1420 ws://127.0.0.1:1420 ws://localhost:1421 "
              "ws://127.0.0.1:1421");
    EXPECT_EQ(development.at("script-src"), "'self' 'unsafe-inline'");
}

// Only script-src receives the hashes. In style-src a hash would make browsers ignore
// 'unsafe-inline' and so block inline styles.
TEST(PolicyHeader, AddsHashSourcesToScriptSrcAndJoinsWithSemicolons) {
    const Policy policy = {{"default-src", "'self'"}, {"script-src", "'self'"}, {"style-src", "'self' 'unsafe-inline'"}};
    const std::vector<std::string> hashes = {"'sha256-abc='"};
    EXPECT_EQ(policy_header(policy, hashes),
              "default-src 'self'; script-src 'self' 'sha256-abc='; style-src 'self' 'unsafe-inline'");
    EXPECT_EQ(policy_header(policy, {}), "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'");
}

TEST(PolicyHeader, ReleaseHeaderListsEveryDirectiveOnce) {
    const std::string header = policy_header(release_policy(test_settings()), std::vector<std::string>{"'sha256-x'"});
    for (const auto& [directive, sources] : release_policy(test_settings())) {
        const std::string part = directive + " " + sources;
        EXPECT_NE(header.find(part), std::string::npos) << directive;
        // The first and last match are the same only if there is a single one. A missing directive
        // would give npos twice and pass as well, so the check above is needed too.
        EXPECT_EQ(header.find(directive + " "), header.rfind(directive + " ")) << directive;
    }
    EXPECT_NE(header.find("script-src 'self' 'sha256-x'"), std::string::npos);
    EXPECT_EQ(header.find("unsafe-inline'; script"), std::string::npos);
}

}  // namespace
}  // namespace nolt::app
