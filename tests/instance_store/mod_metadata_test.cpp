/*
 * Feeds inspect_mod_file with jars built in memory and checks which files become records, which
 * become unreadable records and which are only counted as skipped. The Instance fixture stores a
 * profile first, since an unprepared instance is refused, and then puts files straight into its
 * mods folder. Expectations depend on listing order, so the file names carry prefixes that fix
 * their place. The last case covers the lock that lets one check run at a time, which is shared by
 * the whole process.
 */
#include "instance_store/mod_metadata.hpp"

#include "fakeworld/adoptium_world.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using fakeworld::ArchiveEntry;
using fakeworld::make_zip;
using nlohmann::json;
using testing::TempFolder;

// Fields not set here keep their defaults; a case that needs a false declared size changes it
// afterwards.
ArchiveEntry entry(std::string name, std::string data) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// The Fabric metadata goes in front of the extra entries, so a jar can carry a second loader's
// file as well. The vector is taken by value because it is changed here.
std::string fabric_jar(const std::string& id, std::vector<ArchiveEntry> more = {}) {
    more.insert(more.begin(), entry("fabric.mod.json", json{{"id", id}, {"version", "1.0"}}.dump()));
    return make_zip(more);
}

struct Instance {
    TempFolder tmp;
    fs::path root = tmp / "minecraft";
    fs::path mods = root / "instances" / "alpha" / "mods";
    Instance() { EXPECT_TRUE(store_instance(root, Profile{"alpha", "Survival", "1.21.1", "Fabric", 4})); }
    void put(const std::string& name, std::string_view bytes) const { testing::write_file(mods / name, bytes); }
    // A file of `size` bytes that takes no room on the disk.
    void put_sparse(const std::string& name, std::uint64_t size) const {
        // ftruncate extends the new file with a hole that reads as zeros. The listed size is
        // therefore large while the content is no archive, which is why these files show up as
        // unreadable.
        const int fd = ::open((mods / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    // A function that returns a value cannot use ASSERT, so a failed check is recorded here and an
    // empty report goes back to the caller.
    ModMetadataReport inspect() const {
        auto report = inspect_mod_file(root, "alpha");
        EXPECT_TRUE(report) << report.error();
        return report.value_or(ModMetadataReport{});
    }
};

// Marks unreadable records in the text, so one comparison covers order, membership and
// readability.
std::vector<std::string> files_of(const ModMetadataReport& report) {
    std::vector<std::string> out;
    for (const auto& mod : report.mods) out.push_back(mod.file + (mod.unreadable ? " unreadable" : ""));
    return out;
}

TEST(ModCheck, ReadsTheEnabledJarsInListingOrderAndSkipsWhatItMayNotRead) {
    Instance instance;
    // This jar holds both a Fabric and a Forge metadata file, and its record must name both
    // loaders.
    instance.put("b-sodium.jar", fabric_jar("sodium", {entry("META-INF/mods.toml", "modLoader=\"javafml\"")}));
    instance.put("a-lithium.jar", fabric_jar("lithium"));
    instance.put("c-off.jar.disabled", fabric_jar("off"));
    // Too long a name for the switch to add ".disabled": not manageable.
    instance.put("d-" + std::string(170, 'n') + ".jar", fabric_jar("long"));
    instance.put("e-text.jar", "not a zip at all");
    instance.put("readme.txt", "not a mod");
    const auto report = instance.inspect();
    // The d- name has 2 + 170 + 4 = 176 bytes and would reach 185 with the suffix, so it gets no
    // record. The text file named .jar does get one, marked unreadable, while readme.txt is
    // neither recorded nor counted.
    EXPECT_EQ(files_of(report), (std::vector<std::string>{"a-lithium.jar", "b-sodium.jar", "e-text.jar unreadable"}));
    // The switched-off mod counts nowhere; the one whose name the switch cannot take is skipped.
    EXPECT_EQ(report.skipped, 1u);
    EXPECT_EQ(report.mods[1].loaders, (std::vector<std::string>{"Fabric", "Forge"}));
    EXPECT_EQ(report.mods[1].id, "sodium");

    const auto reply = mod_metadata_report_json(report);
    EXPECT_EQ(reply.begin().key(), "mods");
    EXPECT_EQ(std::next(reply.begin()).key(), "skipped");
    EXPECT_EQ(reply["mods"][0]["file"], "a-lithium.jar");
    EXPECT_EQ(reply["mods"][2]["unreadable"], true);
}

TEST(ModCheck, HostileJarsAreUnreadableRecordsAndTheCheckStillSucceeds) {
    Instance instance;
    const std::string good = fabric_jar("good");
    std::string truncated = good;
    // The end record of a zip takes at least 22 bytes, so losing ten leaves it incomplete.
    truncated.resize(truncated.size() - 10);  // into the end of the central directory
    // One byte more than 128 KiB, and here the declared size is honest, unlike in the next entry.
    ArchiveEntry oversized = entry("fabric.mod.json", std::string(131'073, ' '));
    ArchiveEntry lying = entry("fabric.mod.json", json{{"id", "liar"}, {"pad", std::string(200'000, 'x')}}.dump());
    lying.declared_size = 100;  // passes the cap on paper, inflates past it
    std::vector<ArchiveEntry> crowd;
    // The entries are empty, so this jar is about their number and not about their size.
    for (int i = 0; i < 12'001; ++i) crowd.push_back(entry("f/" + std::to_string(i), ""));
    ArchiveEntry deep = entry("fabric.mod.json", json{{"id", "deep"}, {"jars", {{{"file", "META-INF/jars/lvl1.jar"}}}}}.dump());
    // Built from the inside out: lvl4 is a plain jar, and the loop wraps it in lvl3, lvl2 and
    // lvl1. After the loop level holds lvl1, which is stored inside deep, so four levels lie below
    // the outer jar. Each wrapper's metadata must name the path under which the inner jar is
    // stored. The outer jar stays readable and is only marked as incomplete.
    std::string level = fabric_jar("lvl4");
    for (int depth = 3; depth >= 1; --depth) {
        level = make_zip({entry("fabric.mod.json", json{{"id", "lvl" + std::to_string(depth)},
                                                        {"jars", {{{"file", "META-INF/jars/lvl.jar"}}}}}
                                                       .dump()),
                          entry("META-INF/jars/lvl.jar", level)});
    }
    // The letters a to g make the listing order equal the array order, so the reports can be
    // matched by index. A new case has to keep to that order.
    const struct {
        std::string name;
        std::string bytes;
        bool unreadable;
        bool nested_incomplete;
    } cases[] = {
        {"a-truncated.jar", truncated, true, false},
        {"b-oversized-metadata.jar", make_zip({oversized}), true, false},
        {"c-lying-size.jar", make_zip({lying}), true, false},
        {"d-crowded.jar", make_zip(crowd), true, false},
        {"e-four-levels.jar", make_zip({deep, entry("META-INF/jars/lvl1.jar", level)}), false, true},
        {"f-empty.jar", "", true, false},
        {"g-good.jar", good, false, false},
    };
    for (const auto& c : cases) instance.put(c.name, c.bytes);
    const auto report = instance.inspect();
    // A fatal check, because the loop below indexes the report by the number of cases.
    ASSERT_EQ(report.mods.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(report.mods[i].file, cases[i].name);
        EXPECT_EQ(report.mods[i].unreadable, cases[i].unreadable);
        EXPECT_EQ(report.mods[i].nested_incomplete, cases[i].nested_incomplete);
    }
    // A jar that cannot be read still gets its record; skipped counts files that were left out
    // altogether.
    EXPECT_EQ(report.skipped, 0u);
}

TEST(ModCheck, RequestCapsCountJarsAndListedSizesInListingOrder) {
    {
        Instance instance;
        // Padding to three digits makes name order follow number order, as in mod-007 before
        // mod-042 before mod-127. The contents are not archives, yet each file uses one of the 128
        // places, which leaves the last two of 130 skipped.
        for (int i = 0; i < 130; ++i) instance.put("mod-" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + ".jar", "x");
        const auto report = instance.inspect();
        ASSERT_EQ(report.mods.size(), 128u);
        EXPECT_EQ(report.mods.back().file, "mod-127.jar");
        EXPECT_EQ(report.skipped, 2u);
    }
    {
        Instance instance;
        // One past the size cap is skipped without being opened; 4 × 120 MiB fit the
        // total, a fifth does not, and a small one after it still does.
        instance.put_sparse("a-huge.jar", kMaxInspectedJarBytes + 1);
        instance.put_sparse("b-at-cap.jar", kMaxInspectedJarBytes);
        for (const char c : std::string("cdefg")) instance.put_sparse(std::string(1, c) + "-big.jar", 120ull << 20);
        instance.put("h-small.jar", fabric_jar("small"));
        const auto report = instance.inspect();
        // 128 + 3 × 120 = 488 MiB; the fourth 120 MiB file would pass 512 MiB.
        EXPECT_EQ(files_of(report), (std::vector<std::string>{"b-at-cap.jar unreadable", "c-big.jar unreadable",
                                                              "d-big.jar unreadable", "e-big.jar unreadable",
                                                              "h-small.jar"}));
        // These are a-huge, f-big and g-big. With 488 MiB already counted, f and g would each
        // bring the total to 608 MiB, while h-small still fits. The unreadable jars before them
        // count by their listed size.
        EXPECT_EQ(report.skipped, 3u);
    }
}

TEST(ModCheck, OneCheckAtATimeAndTheInstanceMustBePrepared) {
    Instance instance;
    {
        // Held for this block only, so the same call can succeed right after it.
        const ModCheckHeldForTests running;
        // The call comes from a second thread, and get() waits for its answer before the holder is
        // released, so the refusal cannot depend on timing.
        const auto refused = std::async(std::launch::async, [&] { return inspect_mod_file(instance.root, "alpha"); }).get();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Kontrola modów już trwa.");
    }
    EXPECT_TRUE(inspect_mod_file(instance.root, "alpha"));

    // The flag outlives the call, so it is cleared before any assertion that could leave the test
    // early and make later checks fail.
    set_mod_check_poisoned_for_tests(true);
    const auto poisoned = inspect_mod_file(instance.root, "alpha");
    set_mod_check_poisoned_for_tests(false);
    ASSERT_FALSE(poisoned);
    EXPECT_EQ(poisoned.error(), "Kontrola modów już trwa.");

    const auto unprepared = inspect_mod_file(instance.root, "beta");
    ASSERT_FALSE(unprepared);
    EXPECT_EQ(unprepared.error(), "Najpierw przygotuj katalog instancji.");
    // A missing mods folder is an error here, whereas inspect_instance answers it with an empty
    // list.
    fs::remove_all(instance.mods);
    const auto no_mods = inspect_mod_file(instance.root, "alpha");
    ASSERT_FALSE(no_mods);
    EXPECT_EQ(no_mods.error(), "Folder nie istnieje. Przygotuj go ponownie.");
}

}  // namespace
}  // namespace nolt::instance_store
