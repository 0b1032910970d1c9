/*
 * Tabulates the path, counted from the top of the archive, that a link entry leads to, and the
 * cases that give no path: climbing above the top, an absolute target and an empty target.
 */
#include "java_runtime/archive_links.hpp"

#include <gtest/gtest.h>

namespace nolt::java_runtime {
namespace {

TEST(LinkDestination, WorksOutWhereALinkLeads) {
    struct Case {
        const char* link;
        const char* target;
        bool hard;
        std::optional<std::string> destination;
    };
    // A symbolic target starts from the folder holding the link. From jre/bin, "../../jre/lib/x"
    // climbs two steps to the top and descends to jre/lib/x; a third step up would leave the
    // archive, so it gives nullopt.
    const Case cases[] = {
        {"jre/legal/java.logging/LICENSE", "../java.base/LICENSE", false, "jre/legal/java.base/LICENSE"},
        {"jre/lib/server/libjsig.so", "../libjsig.so", false, "jre/lib/libjsig.so"},
        {"jre/lib/libjsig.so", "./server//libjsig.so", false, "jre/lib/server/libjsig.so"},
        {"jre/bin/java", "../../jre/lib/x", false, "jre/lib/x"},
        {"jre/bin/java", "../../../etc/passwd", false, std::nullopt},
        {"jre/bin/java", "/etc/passwd", false, std::nullopt},
        {"jre/bin/java", "", false, std::nullopt},
        {"top", "sibling", false, "sibling"},
        {"top", "..", false, std::nullopt},
        {"jre/lib/dir/", "../x", false, "jre/x"},
        // A hard link names a path from the top of the archive.
        {"jre/lib/copy", "jre/release", true, "jre/release"},
        {"jre/lib/copy", "../jre/release", true, std::nullopt},
        {"jre/lib/copy", "/jre/release", true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link_destination(c.link, c.target, c.hard), c.destination) << c.link << " -> " << c.target;
    }
}

}  // namespace
}  // namespace nolt::java_runtime
