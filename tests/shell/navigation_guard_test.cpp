#include "app/navigation_guard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nolt::app {
namespace {

struct NavigationCase {
    const char* url;
    bool allowed;
};

class NavigationGuardTest : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationGuardTest, DecidesAsTheOwnOriginsRuleSays) {
    EXPECT_EQ(allow_navigation(GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationGuardTest,
    testing::Values(
        // The program's own origins, whatever the path, query or fragment.
        NavigationCase{"nolt://localhost/index.html", true}, NavigationCase{"nolt://localhost", true},
        NavigationCase{"nolt://localhost/any/depth?q=1#frag", true}, NavigationCase{"NOLT://localhost/", true},
        NavigationCase{"http://nolt.localhost/", true}, NavigationCase{"https://nolt.localhost/x/y?z#w", true},
        NavigationCase{"HTTP://NOLT.LOCALHOST/", true}, NavigationCase{"http://nolt%2Elocalhost/", true},
        // A default port is dropped by the parser; any other port refuses.
        NavigationCase{"http://nolt.localhost:80/", true}, NavigationCase{"https://nolt.localhost:443/", true},
        NavigationCase{"http://nolt.localhost:0080/", true}, NavigationCase{"http://nolt.localhost:/", true},
        NavigationCase{"http://nolt.localhost:8080/", false}, NavigationCase{"https://nolt.localhost:80/", false},
        NavigationCase{"http://nolt.localhost:443/", false}, NavigationCase{"nolt://localhost:80/", false},
        NavigationCase{"nolt://localhost:1/", false}, NavigationCase{"http://nolt.localhost:99999/", false},
        NavigationCase{"http://nolt.localhost:8a/", false},
        // User name or password, even on an allowed host.
        NavigationCase{"http://user@nolt.localhost/", false}, NavigationCase{"http://:secret@nolt.localhost/", false},
        NavigationCase{"http://user:secret@nolt.localhost/", false}, NavigationCase{"nolt://user@localhost/", false},
        NavigationCase{"nolt://:pw@localhost/", false}, NavigationCase{"http://a@b@nolt.localhost/", false},
        NavigationCase{"http://@nolt.localhost/", true},
        // Hosts that only begin or end with the allowed name.
        NavigationCase{"http://nolt.localhost.evil.com/", false}, NavigationCase{"http://evilnolt.localhost/", false},
        NavigationCase{"http://x.nolt.localhost/", false}, NavigationCase{"http://nolt.localhost./", false},
        NavigationCase{"nolt://localhost.evil/", false}, NavigationCase{"nolt://xlocalhost/", false},
        // The scheme's host is compared as written; the hosts do not swap.
        NavigationCase{"nolt://LOCALHOST/", false}, NavigationCase{"nolt://nolt.localhost/", false},
        NavigationCase{"http://localhost/", false}, NavigationCase{"https://localhost/", false},
        NavigationCase{"http://127.0.0.1/", false}, NavigationCase{"http://[::1]/", false},
        // A backslash ends an http authority, so the real host is the first one.
        NavigationCase{"http://evil.com\\@nolt.localhost/", false},
        NavigationCase{"http://evil.com\\nolt.localhost/", false},
        // Outside addresses and other schemes.
        NavigationCase{"https://example.com/", false}, NavigationCase{"about:blank", false},
        NavigationCase{"data:text/html,hi", false}, NavigationCase{"blob:nolt://localhost/1234", false},
        NavigationCase{"file:///etc/passwd", false}, NavigationCase{"javascript:alert(1)", false},
        NavigationCase{"mailto:a@b.c", false}, NavigationCase{"ws://nolt.localhost/", false},
        NavigationCase{"", false}, NavigationCase{"nolt:localhost", false},
        // An http URL's slashes are optional, as a browser reads it; the custom
        // scheme's are not.
        NavigationCase{"http:nolt.localhost", true}, NavigationCase{"http:/\\evil.com/", false}));

TEST(NavigationPlugin, IsNamedAndUsesTheGuard) {
    EXPECT_EQ(kNavigationPlugin.name, "nolt-navigation");
    EXPECT_EQ(kNavigationPlugin.name.size(), 15u);
    EXPECT_TRUE(kNavigationPlugin.allow("nolt://localhost/"));
    EXPECT_FALSE(kNavigationPlugin.allow("https://example.com/"));
}

TEST(LocalHostPages, MapToTheSamePageUnderTheScheme) {
    EXPECT_EQ(page_url_for_local_host("http://nolt.localhost/a/b?c#d"), "nolt://localhost/a/b?c#d");
    EXPECT_EQ(page_url_for_local_host("https://nolt.localhost"), "nolt://localhost/");
    EXPECT_EQ(page_url_for_local_host("https://nolt.localhost?x"), "nolt://localhost/?x");
    EXPECT_EQ(page_url_for_local_host("nolt://localhost/index.html"), std::nullopt);
    EXPECT_EQ(page_url_for_local_host("https://example.com/"), std::nullopt);
    EXPECT_EQ(page_url_for_local_host("http://nolt.localhost:8080/"), std::nullopt);
}

TEST(OwnBlobUrls, AreTheOnesOfThePageOrigin) {
    EXPECT_TRUE(is_own_blob_url("blob:nolt://localhost/6f1c1c9e-1b8e-4a4e-9c57-2d1f0f3a8b00"));
    EXPECT_FALSE(is_own_blob_url("blob:nolt://localhost.evil/6f1c"));
    EXPECT_FALSE(is_own_blob_url("blob:nolt://localhost"));
    EXPECT_FALSE(is_own_blob_url("blob:https://example.com/6f1c"));
    EXPECT_FALSE(is_own_blob_url("nolt://localhost/file.json"));
}

TEST(Origins, AreSchemeHostAndPortOnly) {
    EXPECT_EQ(origin_of("nolt://localhost/index.html?x#y"), "nolt://localhost");
    EXPECT_EQ(origin_of("http://127.0.0.1:8123/index.html"), "http://127.0.0.1:8123");
    EXPECT_EQ(origin_of("HTTPS://Example.COM:443/"), "https://example.com");
    EXPECT_EQ(origin_of("about:blank"), "");
    EXPECT_EQ(origin_of(""), "");
}

}  // namespace
}  // namespace nolt::app
