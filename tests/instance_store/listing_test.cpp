/*
 * Builds instance folders under a temporary root and checks what inspect_instance and
 * prepare_instance report about them, along with the helpers that classify and order mod file
 * names. Most cases begin with a Prepared fixture, which stores the sample profile, and then add,
 * remove or link entries on disk before inspecting. Results are compared as structs, as exact JSON
 * text or as error constants, so a change in sort order or key order shows up here.
 */
#include "instance_store/listing.hpp"

#include "game_launch/game_state.hpp"

#include "instance_store/prepare.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The id is also the folder name that Prepared spells out in its paths, so the two must change
// together.
Profile sample() { return Profile{"alpha", "Survival", "1.21.4", "Fabric", 4}; }

// Member order matters: root is built from tmp and folder from root, and all three exist before
// the constructor body stores the profile.
struct Prepared {
    TempFolder tmp;
    fs::path root = tmp / "minecraft";
    fs::path folder = root / "instances" / "alpha";
    Prepared() { EXPECT_TRUE(store_instance(root, sample())); }
    void file(const std::string& relative, std::string_view content = "") const {
        tmp.write("minecraft/instances/alpha/" + relative, content);
    }
};

// Folds name and state into one string per mod, so a single comparison covers order, membership
// and the enabled flag.
std::vector<std::string> mod_names(const InstanceInfo& info) {
    std::vector<std::string> out;
    for (const auto& mod : info.mods) out.push_back(mod.name + (mod.enabled ? " on" : " off"));
    return out;
}

TEST(ModFileState, JudgesTheEndingWithoutRegardToCase) {
    EXPECT_EQ(mod_file_state("Mod.JAR"), ModFileState::enabled);
    EXPECT_EQ(mod_file_state("mod.jar.Disabled"), ModFileState::disabled);
    // With nothing in front of the ending there is no mod, whether or not the disabled suffix
    // follows.
    EXPECT_EQ(mod_file_state(".jar"), ModFileState::not_a_mod);
    EXPECT_EQ(mod_file_state(".jar.disabled"), ModFileState::not_a_mod);
    EXPECT_EQ(mod_file_state("a.jar.disabled"), ModFileState::disabled);
    EXPECT_EQ(mod_file_state("a.zip"), ModFileState::not_a_mod);
    EXPECT_EQ(mod_file_state("a.disabled"), ModFileState::not_a_mod);
}

TEST(CompareNames, LowersOnlyAsciiAndPutsPrefixesFirst) {
    // The underscore is 0x5F, between the upper-case and lower-case letters. Lowering compares it
    // with 'a' (0x61) and puts it first; raising to upper case would compare it with 'A' (0x41)
    // and put it last.
    EXPECT_TRUE(compare_names_ignoring_ascii_case("_x.jar", "a.jar"));
    EXPECT_TRUE(compare_names_ignoring_ascii_case("alpha.jar", "Zeta.jar"));
    // Names that differ only in case are equal here: neither goes before the other, as a sort
    // comparison requires.
    EXPECT_FALSE(compare_names_ignoring_ascii_case("A.jar", "a.jar"));
    EXPECT_FALSE(compare_names_ignoring_ascii_case("a.jar", "A.jar"));
    EXPECT_TRUE(compare_names_ignoring_ascii_case("a", "ab"));
    // Bytes above 0x7F compare unsigned, after every ASCII letter.
    EXPECT_TRUE(compare_names_ignoring_ascii_case("z.jar", "\xC5\xBC.jar"));
}

TEST(InspectInstance, AnswersUnpreparedFoldersWithThePathOnly) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    auto info = inspect_instance(root, "alpha");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->prepared);
    // The path is filled in even though nothing exists on disk yet, while a malformed id is an
    // error and not an unprepared answer.
    EXPECT_EQ(info->path, (root / "instances" / "alpha").string());
    EXPECT_EQ(inspect_instance(root, "a_b").error(), kBadInstanceIdMessage);

    // A jar on disk does not make the instance prepared. Without a stored profile the mods stay
    // unlisted and the JSON keeps all its keys with empty arrays.
    tmp.write("minecraft/instances/alpha/mods/a.jar", "x");
    info = inspect_instance(root, "alpha");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->prepared);
    EXPECT_TRUE(info->mods.empty());
    EXPECT_EQ(instance_info_json(*info).dump(),
              R"({"path":")" + info->path + R"(","prepared":false,"mods":[],"resourcepacks":[],"shaderpacks":[]})");
}

TEST(InspectInstance, ListsModFilesOnlyAndSortsThem) {
    Prepared p;
    p.file("mods/b.jar", "bb");
    p.file("mods/A.jar.disabled", "a");
    p.file("mods/c.zip");
    p.file("mods/_x.jar");
    p.file("mods/Zeta.jar");
    p.file("mods/alpha.jar");
    // A folder, a symlink and a FIFO all carry a .jar name, yet none may appear in the result: the
    // kind of entry counts as well as the ending.
    fs::create_directory(p.folder / "mods" / "d.jar");
    fs::create_symlink(p.folder / "mods" / "b.jar", p.folder / "mods" / "e.jar");
    p.tmp.make_fifo("minecraft/instances/alpha/mods/f.jar");
    // Linux allows names that are not UTF-8; they are passed over.
    p.file("mods/bad\xFF.jar");
    const auto info = inspect_instance(p.root, "alpha");
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->prepared);
    // Case is ignored, so A.jar.disabled and alpha.jar are decided at the second character, where
    // '.' (0x2E) sorts before 'l'. That puts b.jar at index 3, with its two bytes.
    EXPECT_EQ(mod_names(*info),
              (std::vector<std::string>{"_x.jar on", "A.jar.disabled off", "alpha.jar on", "b.jar on", "Zeta.jar on"}));
    EXPECT_EQ(info->mods[3].bytes, 2u);
    EXPECT_EQ(instance_info_json(*info)["mods"][1].dump(),
              R"({"name":"A.jar.disabled","bytes":1,"enabled":false,"manageable":true})");
}

TEST(InspectInstance, MarksNamesTheSwitchWouldRefuse) {
    Prepared p;
    // What counts is the length of the disabled name. 167 + 4 = 171 bytes become 180 with
    // ".disabled" and pass; 168 + 4 = 172 would become 181 and do not. The third name already has
    // its suffix and is 180 bytes long.
    const std::string on171 = std::string(167, 'a') + ".jar";
    const std::string on172 = std::string(168, 'a') + ".jar";
    const std::string off180 = std::string(167, 'b') + ".jar.disabled";
    p.file("mods/" + on171);
    p.file("mods/" + on172);
    p.file("mods/" + off180);
    p.file("mods/c\xC2\x85.jar");  // U+0085, a C1 control
    const auto info = inspect_instance(p.root, "alpha");
    ASSERT_TRUE(info) << info.error();
    // The indices below rely on the sort: at position 167 the shorter name has '.', which goes
    // before the 'a' of the longer one, and the b and c names follow.
    ASSERT_EQ(info->mods.size(), 4u);
    EXPECT_TRUE(info->mods[0].manageable);   // 171 bytes
    EXPECT_FALSE(info->mods[1].manageable);  // 172 bytes
    EXPECT_TRUE(info->mods[2].manageable);   // disabled, 180 bytes
    EXPECT_FALSE(info->mods[3].manageable);
}

TEST(InspectInstance, CountsEveryEntryAgainstTheLimit) {
    Prepared p;
    // The text files and one subfolder together reach the limit exactly. None of them is a mod,
    // but each uses up an entry, so a single further file turns the listing into an error.
    for (std::size_t i = 0; i < kMaxFolderEntries - 1; ++i) p.file("mods/m" + std::to_string(i) + ".txt");
    fs::create_directory(p.folder / "mods" / "sub");
    auto info = inspect_instance(p.root, "alpha");
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->mods.empty());
    p.file("mods/one-more.jar");
    EXPECT_EQ(inspect_instance(p.root, "alpha").error(), kTooManyModsMessage);

    Prepared packs;
    // The bound is inclusive, so this writes one file more than the limit. Packs report it with
    // their own message.
    for (std::size_t i = 0; i <= kMaxFolderEntries; ++i) packs.file("shaderpacks/s" + std::to_string(i) + ".zip");
    EXPECT_EQ(inspect_instance(packs.root, "alpha").error(), kTooManyPacksMessage);
}

TEST(InspectInstance, ListsPackFoldersAndZipFiles) {
    Prepared p;
    p.file("resourcepacks/Pack.ZIP", "12345");
    fs::create_directory(p.folder / "resourcepacks" / "Old Pack");
    p.file("resourcepacks/readme.txt");
    p.file("resourcepacks/.zip");
    // The linked folder is left out although its target is listed, and so are the text file and
    // the bare ".zip".
    fs::create_directory_symlink(p.folder / "resourcepacks" / "Old Pack", p.folder / "resourcepacks" / "linked");
    p.file("shaderpacks/Shade.zip", "1");
    const auto info = inspect_instance(p.root, "alpha");
    ASSERT_TRUE(info) << info.error();
    const auto json = instance_info_json(*info);
    // A folder has no size, so its bytes are null and not 0. The ending of Pack.ZIP matches
    // without regard to case.
    EXPECT_EQ(json["resourcepacks"].dump(),
              R"([{"name":"Old Pack","bytes":null,"isFolder":true},{"name":"Pack.ZIP","bytes":5,"isFolder":false}])");
    EXPECT_EQ(json["shaderpacks"].dump(), R"([{"name":"Shade.zip","bytes":1,"isFolder":false}])");
}

TEST(InspectInstance, MissingFoldersAreEmptyAndLinkedOnesRefused) {
    Prepared p;
    fs::remove(p.folder / "mods");
    auto info = inspect_instance(p.root, "alpha");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->mods.empty());
    // A link is refused even when it points inside the same instance, so a missing folder and a
    // linked one give different outcomes.
    fs::create_directory_symlink(p.folder / "saves", p.folder / "mods");
    EXPECT_EQ(inspect_instance(p.root, "alpha").error(), kBadInstanceDirMessage);
    // The link has to go first, or its error would hide the one expected from shaderpacks.
    // Removing it leaves saves alone.
    fs::remove(p.folder / "mods");
    fs::remove(p.folder / "shaderpacks");
    // A plain file in the place of a folder gets the same message as a link.
    p.file("shaderpacks", "file");
    EXPECT_EQ(inspect_instance(p.root, "alpha").error(), kBadInstanceDirMessage);
}

TEST(PrepareInstance, StoresWhenIdleAndAcceptsOnlyTheStoredProfileWhileBusy) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    // Never prepared: busy answers the read's message and creates nothing.
    EXPECT_EQ(prepare_instance(root, sample(), true).error(), kPrepareFirstMessage);
    EXPECT_FALSE(fs::exists(root));

    auto info = prepare_instance(root, sample(), false);
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->prepared);

    const fs::path file = root / "instances" / "alpha" / "instance.json";
    // Taken after the only call that may write. The equal time at the end shows that neither the
    // accepted nor the refused busy calls rewrote the file.
    const auto before = fs::last_write_time(file);
    info = prepare_instance(root, sample(), true);
    ASSERT_TRUE(info) << info.error();
    EXPECT_TRUE(info->prepared);
    Profile changed = sample();
    changed.ram = 5;
    EXPECT_EQ(prepare_instance(root, changed, true).error(), std::string(game_launch::kCloseGameFirst));
    changed = sample();
    // One trailing space is enough to make the profile differ: names are compared as they are,
    // without trimming.
    changed.name = "Survival ";
    EXPECT_EQ(prepare_instance(root, changed, true).error(), std::string(game_launch::kCloseGameFirst));
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(testing::read_file(file), profile_to_pretty_json(sample()));
}

}  // namespace
}  // namespace nolt::instance_store
