/*
 * Switches mods on and off through set_mod_enabled and compares the mods folder before and after.
 * The switch makes a second link under the new name and then removes the old one, and LinkSteps
 * lets a case replace either step with one that fails. Refusals and failures must leave the
 * folder's listing as it was, while a success returns the fresh instance listing.
 */
#include "instance_store/mod_switch.hpp"

#include "core/plain_files.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

struct Prepared {
    TempFolder tmp;
    fs::path root = tmp / "minecraft";
    fs::path mods = root / "instances" / "alpha" / "mods";
    Prepared() { EXPECT_TRUE(store_instance(root, Profile{"alpha", "Survival", "1.21.4", "Fabric", 4})); }
    void file(const std::string& name, std::string_view content = "jar") const {
        tmp.write("minecraft/instances/alpha/mods/" + name, content);
    }
    // Gives the names in the folder as one text, so a leftover link shows up as readily as a
    // missing file.
    std::string listing() const { return tmp.listing("minecraft/instances/alpha/mods"); }
};

TEST(SetModEnabled, RenamesByTheSuffixAndKeepsTheFile) {
    Prepared p;
    p.file("Mod.JAR", "content");
    // During the switch the file has one link more than before. An equal count afterwards, with
    // the same content, shows that the old name is gone.
    const auto links = fs::hard_link_count(p.mods / "Mod.JAR");
    auto info = set_mod_enabled(p.root, "alpha", "Mod.JAR", false);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(p.listing(), "Mod.JAR.disabled");
    ASSERT_EQ(info->mods.size(), 1u);
    EXPECT_FALSE(info->mods[0].enabled);
    EXPECT_EQ(fs::hard_link_count(p.mods / "Mod.JAR.disabled"), links);
    EXPECT_EQ(testing::read_file(p.mods / "Mod.JAR.disabled"), "content");

    info = set_mod_enabled(p.root, "alpha", "Mod.JAR.disabled", true);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(p.listing(), "Mod.JAR");

    // The suffix is recognised in any case and cut off whole, and the rest of the name stays as it
    // was.
    p.file("x.jar.DISABLED");
    ASSERT_TRUE(set_mod_enabled(p.root, "alpha", "x.jar.DISABLED", true));
    EXPECT_EQ(p.listing(), "Mod.JAR x.jar");

    // Already in the wanted state: the listing, nothing renamed.
    info = set_mod_enabled(p.root, "alpha", "x.jar", true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mods.size(), 2u);
    EXPECT_EQ(p.listing(), "Mod.JAR x.jar");
}

TEST(SetModEnabled, RefusesUnsafeForeignMissingAndTakenNames) {
    Prepared p;
    p.file("x.jar");
    p.file("x.jar.disabled");
    p.file("notes.txt");
    // 168 + 4 = 172 bytes can be stored, but the disabled name would have 181, so the new name is
    // what gets refused.
    p.file(std::string(168, 'a') + ".jar");
    struct Case {
        std::string name;
        bool enabled;
        const char* message;
    };
    // Both forms of x.jar exist, so each direction finds its target taken. Names with separators,
    // a colon or no characters are refused for their form, before the question of whether they are
    // mods.
    const std::vector<Case> cases = {
        {"../x.jar", false, kUnsupportedFileNameMessage},
        {"a\\b.jar", false, kUnsupportedFileNameMessage},
        {"c:x.jar", false, kUnsupportedFileNameMessage},
        {"", false, kUnsupportedFileNameMessage},
        {"notes.txt", false, kNotAModMessage},
        {"gone.jar", false, kModMissingMessage},
        {"x.jar", false, kTargetExistsMessage},
        {"x.jar.disabled", true, kTargetExistsMessage},
        {std::string(168, 'a') + ".jar", false, kNewNameBadMessage},
    };
    const std::string before = p.listing();
    for (const auto& c : cases) {
        const auto result = set_mod_enabled(p.root, "alpha", c.name, c.enabled);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.message) << c.name;
    }
    EXPECT_EQ(p.listing(), before);
    // beta is a valid id with nothing stored under it, while CON is refused as an id because it is
    // a device name.
    EXPECT_EQ(set_mod_enabled(p.root, "beta", "x.jar", false).error(), kPrepareFirstMessage);
    EXPECT_EQ(set_mod_enabled(p.root, "CON", "x.jar", false).error(), kBadInstanceIdMessage);
}

TEST(SetModEnabled, RefusesAModThatIsALinkOrFolder) {
    Prepared p;
    p.file("real.jar");
    // The link leads to a regular jar and is refused all the same: the entry itself is judged, not
    // what it points to.
    fs::create_symlink(p.mods / "real.jar", p.mods / "link.jar");
    fs::create_directory(p.mods / "dir.jar");
    EXPECT_EQ(set_mod_enabled(p.root, "alpha", "link.jar", false).error(), kSpecialEntryMessage);
    EXPECT_EQ(set_mod_enabled(p.root, "alpha", "dir.jar", false).error(), kSpecialEntryMessage);
    // Now the link sits at the target name. That gives the special-entry message and not the one
    // for a taken name.
    fs::create_symlink(p.mods / "real.jar", p.mods / "real.jar.disabled");
    EXPECT_EQ(set_mod_enabled(p.root, "alpha", "real.jar", false).error(), kSpecialEntryMessage);
}

TEST(SetModEnabled, AFailedLinkChangesNothingAndAFailedRemovalIsRolledBack) {
    Prepared p;
    p.file("m.jar");
    // Only the link step is replaced. As it fails first, there is nothing to undo, and the
    // system's text comes back without a prefix.
    const LinkSteps no_links{[](const fs::path&, const fs::path&) { return std::error_code(EPERM, std::generic_category()); },
                             system_link_steps().remove};
    auto result = set_mod_enabled(p.root, "alpha", "m.jar", false, no_links);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::error_code(EPERM, std::generic_category()).message());
    EXPECT_EQ(p.listing(), "m.jar");

    // The old name cannot go (held by another program): the new link is taken away.
    static int removals = 0;
    // A static keeps its value when the test is repeated in one process, so the count starts again
    // here.
    removals = 0;
    // The first removal is that of the old name and fails with EBUSY. The second is the rollback
    // and really deletes the new link, hence the count of two and a folder holding m.jar alone.
    const LinkSteps stuck{system_link_steps().link, [](const fs::path& path) {
                              if (++removals == 1) return std::error_code(EBUSY, std::generic_category());
                              return system_link_steps().remove(path);
                          }};
    result = set_mod_enabled(p.root, "alpha", "m.jar", false, stuck);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Nie udało się zmienić stanu moda: " + std::error_code(EBUSY, std::generic_category()).message());
    EXPECT_EQ(removals, 2);
    EXPECT_EQ(p.listing(), "m.jar");
}

}  // namespace
}  // namespace nolt::instance_store
