/*
 * Covers resource packs and shader packs in two layers: first the ZIP checker alone, fed with
 * archives built in memory, then the full install into a Vanilla instance through the fake
 * Modrinth. The helpers at the top build archive entries and two minimal valid packs, which the
 * install fixture publishes for both kinds. Install tests compare the exact refusal and then the
 * folders and the CDN request count, which tells whether a refusal came before or after the
 * download. The game state is shared beyond one test, so the fixture resets it when it is
 * destroyed.
 */
#include "modrinth/resource_install.hpp"

#include "download_queue/hold.hpp"
#include "fakeworld/hostile_archives.hpp"
#include "game_launch/game_state.hpp"
#include "instance_store/store.hpp"
#include "modrinth/install_lock.hpp"
#include "modrinth/modrinth_fixture.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>

namespace nolt::modrinth {
namespace {

using fakeworld::ArchiveEntry;
using fakeworld::make_zip;
using fakeworld::ModrinthWorld;
using Json = nlohmann::json;

// The default content is one byte even for names ending in a slash. Tests that want a truly empty
// folder entry pass an empty string.
ArchiveEntry entry(std::string name, std::string data = "x") {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// Sets raw_name for the tests of names outside UTF-8; everything else is as in entry().
ArchiveEntry raw(std::string name) {
    ArchiveEntry e = entry(std::move(name));
    e.raw_name = true;
    return e;
}

// Folds success and failure into one string, so a table can hold the expected outcome of either in
// a single column.
std::string error_of(const Result<void>& result) { return result ? std::string("accepted") : result.error(); }

// The smallest accepted pack: pack.mcmeta at the top level. The archive is built anew on each call
// and tests compare separate builds, so make_zip has to give the same bytes for the same entries.
std::string resource_pack() {
    return make_zip({entry("pack.mcmeta", R"({"pack":{"pack_format":34,"description":"Test"}})"),
                     entry("assets/minecraft/textures/block/stone.png", "png")});
}
// A shader pack needs a file below shaders/; the folder entry alone is refused in the table below.
std::string shader_pack() { return make_zip({entry("shaders/"), entry("shaders/composite.fsh", "void main(){}")}); }

TEST(ResourceZip, TheStructureOfEachKind) {
    ArchiveEntry folder = entry("shaders/", "");
    ArchiveEntry read_only = entry("pack.mcmeta");
    read_only.dos_attributes = 0x01;
    ArchiveEntry dos_folder = entry("assets/", "");
    dos_folder.dos_attributes = 0x10;
    std::vector<ArchiveEntry> crowd;
    // Exactly 20,000 entries, the highest accepted number. The first is renamed to pack.mcmeta so
    // that the structure check passes and only the count is tested.
    for (int i = 0; i < 20'000; ++i) crowd.push_back(entry("f" + std::to_string(i) + ".txt", ""));
    crowd[0].name = "pack.mcmeta";
    std::vector<ArchiveEntry> overcrowd = crowd;
    overcrowd.push_back(entry("one-more.txt"));
    ArchiveEntry over_entry_cap = entry("big.bin", "small");
    // Only the declared size is raised, to 134217729 bytes, while the content stays five bytes
    // long. The limit can thus be tested without building a huge file, and it must be judged from
    // the size the archive declares.
    over_entry_cap.declared_size = (128u << 20) + 1;
    ArchiveEntry at_entry_cap = entry("big.bin", "small");
    at_entry_cap.declared_size = 128u << 20;

    struct Case {
        const char* label;
        std::string bytes;
        const char* kind;
        std::string expected;
    };
    // Limits come in pairs, the last accepted value and the first refused one. The archive without
    // entries is a bare end record of 22 bytes: four for the signature, given with its length, and
    // 18 zeros. The final row fails while the archive is being opened, which explains its English
    // message.
    const std::vector<Case> cases = {
        {"a resource pack", resource_pack(), "resourcepack", "accepted"},
        {"a shader pack", shader_pack(), "shader", "accepted"},
        {"DOS attributes", make_zip({read_only, dos_folder}), "resourcepack", "accepted"},
        {"20,000 entries", make_zip(crowd), "resourcepack", "accepted"},
        {"an entry of 128 MiB", make_zip({entry("pack.mcmeta"), at_entry_cap}), "resourcepack", "accepted"},
        {"a shader pack as a resource pack", shader_pack(), "resourcepack", "ZIP nie zawiera oczekiwanej struktury zasobów."},
        {"pack.mcmeta one folder down", make_zip({entry("MyPack/"), entry("MyPack/pack.mcmeta")}), "resourcepack",
         "ZIP nie zawiera oczekiwanej struktury zasobów."},
        {"pack.mcmeta as a folder", make_zip({entry("pack.mcmeta/", "")}), "resourcepack",
         "ZIP nie zawiera oczekiwanej struktury zasobów."},
        {"only a shaders/ folder", make_zip({folder}), "shader", "ZIP nie zawiera oczekiwanej struktury zasobów."},
        {"shaders one folder down", make_zip({entry("pack/shaders/composite.fsh")}), "shader",
         "ZIP nie zawiera oczekiwanej struktury zasobów."},
        {"no entries", std::string("PK\x05\x06", 4) + std::string(18, '\0'), "resourcepack", "Nieprawidłowa liczba wpisów ZIP."},
        {"20,001 entries", make_zip(overcrowd), "resourcepack", "Nieprawidłowa liczba wpisów ZIP."},
        {"two names differing only in case", make_zip({entry("pack.mcmeta"), entry("Pack.mcmeta")}), "resourcepack",
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"an entry of 128 MiB + 1", make_zip({entry("pack.mcmeta"), over_entry_cap}), "resourcepack",
         "Wpis archiwum przekracza limit rozmiaru."},
        {"not a ZIP", "PK\x03\x04 not really", "resourcepack", "Not a zip archive"},
    };
    // The label is printed on failure, as the cases share one line.
    for (const auto& c : cases) EXPECT_EQ(error_of(check_resource_zip(c.bytes, c.kind)), c.expected) << c.label;
}

TEST(ResourceZip, NamesThatAreNotUtf8AreJudgedInCodePage437) {
    // 0x81 is "ü" in code page 437 (and no UTF-8 on its own): a fine name.
    EXPECT_EQ(error_of(check_resource_zip(make_zip({entry("pack.mcmeta"), raw("textures/\x81" "ber.png")}), "resourcepack")),
              "accepted");
    // 0x8E and 0x84 are "Ä" and "ä": one name once the case is ignored.
    EXPECT_EQ(error_of(check_resource_zip(make_zip({entry("pack.mcmeta"), raw("\x8E.png"), raw("\x84.png")}), "resourcepack")),
              "Archiwum zawiera powtarzające się lub kolidujące ścieżki.");
    // The structure is looked for in the decoded names too.
    EXPECT_EQ(error_of(check_resource_zip(make_zip({raw("pack.mcmeta")}), "resourcepack")), "accepted");
}

TEST(ResourceZip, RefusesEveryHostileEntry) {
    for (const auto& c : fakeworld::hostile_archive_cases()) {
        // The valid pack.mcmeta comes first, so the structure check has nothing to object to and
        // the refusal must stem from the added entries.
        std::vector<ArchiveEntry> entries = {entry("pack.mcmeta")};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(error_of(check_resource_zip(make_zip(entries), "resourcepack")), c.message) << c.label;
    }
}

// Throws if the folder does not exist, so comparing with an empty list also checks that the folder
// is there. Sorting makes the result independent of directory order.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives an empty string for a file that cannot be opened, which then fails the comparison in the
// test.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ResourceInstall : public testing::ModrinthFixture {
protected:
    ResourceInstall() {
        make_instance("van", "1.21.1", "Vanilla");
        publish("RPACK001", "RVERS001", "resourcepack", "faithful.zip", resource_pack());
        publish("SHADE001", "SVERS001", "shader", "shader.zip", shader_pack());
    }
    // One test marks the game as running. Resetting here also works when an ASSERT ends that test
    // early; otherwise later installs would be refused.
    ~ResourceInstall() override { game_launch::reset_game_state_for_tests(); }

    // Publishes project and version together. The dependencies are written into the finished
    // document, which is then put a second time so that the server hands out the edited one.
    Json publish(const std::string& project, const std::string& version, const std::string& type,
                 const std::string& filename, const std::string& bytes, const Json& dependencies = Json::array()) {
        modrinth_.put_project(ModrinthWorld::project(project, type, {"minecraft"}, {"1.21.1"}));
        auto published = modrinth_.version(project, version, filename, {"minecraft"}, {"1.21.1"}, "2024-06-01T00:00:00Z", bytes);
        published["dependencies"] = dependencies;
        modrinth_.put_version(published);
        return published;
    }

    // Confirmed by default; tests of the confirmation pass false themselves.
    Result<InstalledModFile> install(const std::string& kind, const std::string& project, const std::string& version,
                                     bool confirmed = true) {
        return install_resource_pack(game_root_, "van", kind, project, version, confirmed);
    }
    std::filesystem::path folder(const std::string& name) const { return game_root_ / "instances" / "van" / name; }
    // Counts requests for one exact file on the CDN. API calls are not included.
    std::size_t downloads(const std::string& project, const std::string& version, const std::string& filename) const {
        return world_.count_requests(modrinth_.cdn_host(), "/data/" + project + "/versions/" + version + "/" + filename);
    }
};

TEST_F(ResourceInstall, PutsEachKindInItsFolderAndReusesItTheSecondTime) {
    const auto first = install("resourcepack", "RPACK001", "RVERS001");
    ASSERT_TRUE(first) << first.error();
    // Built as ordered_json because the dumped texts are compared and the key order has to match.
    EXPECT_EQ(installed_mod_file_json(*first).dump(),
              nlohmann::ordered_json({{"filename", "faithful.zip"}, {"version", "1.0.RVERS001"}, {"bytes", resource_pack().size()},
                    {"reused", false}, {"required", 0}})
                  .dump());
    EXPECT_EQ(read_file(folder("resourcepacks") / "faithful.zip"), resource_pack());
    const auto again = install("resourcepack", "RPACK001", "RVERS001");
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->reused);
    EXPECT_EQ(again->filename, first->filename);
    EXPECT_EQ(again->bytes, first->bytes);
    // Still one after two installs: the second found the file with the right content and did not
    // fetch it again.
    EXPECT_EQ(downloads("RPACK001", "RVERS001", "faithful.zip"), 1u);

    const auto shader = install("shader", "SHADE001", "SVERS001");
    ASSERT_TRUE(shader) << shader.error();
    // The exact list also shows that no temporary file stayed beside the pack.
    EXPECT_EQ(names_in(folder("shaderpacks")), std::vector<std::string>{"shader.zip"});
    EXPECT_EQ(shader->required, 0u);
    // Only the folder of the kind took a file.
    EXPECT_EQ(names_in(folder("resourcepacks")), std::vector<std::string>{"faithful.zip"});
}

TEST_F(ResourceInstall, RefusesBeforeAnyRequest) {
    EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001", false).error(), "Potwierdź pobranie zasobów.");
    // The version id is one character short. It gets the same message as a missing confirmation,
    // so the two cannot be told apart by the text.
    EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS00").error(), "Potwierdź pobranie zasobów.");
    EXPECT_EQ(install("mod", "RPACK001", "RVERS001").error(), "Nieprawidłowy rodzaj zasobów.");
    // A project of the other kind is refused by the project check.
    EXPECT_EQ(install("shader", "RPACK001", "RVERS001").error(), "Projekt zasobów nie jest zgodny z instancją.");
    // Covers all four attempts above, but only the pack file itself, not API requests.
    EXPECT_EQ(downloads("RPACK001", "RVERS001", "faithful.zip"), 0u);
    EXPECT_TRUE(names_in(folder("resourcepacks")).empty());
}

TEST_F(ResourceInstall, TheQueueHoldTheGameAndTheInstallLockComeInTheirOrder) {
    {
        auto hold = download_queue::QueueHold::take();
        ASSERT_TRUE(hold);
        // Left unconfirmed on purpose: the queue message shows that the hold is checked before the
        // confirmation. The running game is tested in the same way below.
        EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001", false).error(),
                  "Poczekaj na zakończenie kolejki pobierania.");
    }
    {
        // The block ends the lock on the game state before install is called, which has to look at
        // the same state itself.
        auto state = game_launch::game_state_for_tests().lock("");
        ASSERT_TRUE(state);
        (*state)->state = "running";
    }
    EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001", false).error(), "Zamknij Minecraft przed zmianą zasobów.");
    // Without the reset the running game would answer first and the install lock would never be
    // reached.
    game_launch::reset_game_state_for_tests();
    {
        auto lock = ModDownloadLock::try_take();
        ASSERT_TRUE(lock);
        EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001").error(), "Trwa inne pobieranie moda. Spróbuj później.");
    }
    // Released on every path.
    EXPECT_TRUE(install("resourcepack", "RPACK001", "RVERS001"));
    // Runs after a successful install, so it shows that success gives back both the hold and the
    // lock. Each taken guard is a temporary and ends with its statement.
    EXPECT_TRUE(download_queue::QueueHold::take());
    EXPECT_TRUE(ModDownloadLock::try_take());
}

TEST_F(ResourceInstall, DependenciesDecideWhetherAVersionMayGoIn) {
    publish("RPACK002", "RVERS002", "resourcepack", "optional.zip", resource_pack(),
            Json::array({ModrinthWorld::requires_project("SHADE001", "optional")}));
    publish("RPACK003", "RVERS003", "resourcepack", "required.zip", resource_pack(),
            Json::array({ModrinthWorld::requires_project("SHADE001", "required")}));
    publish("RPACK004", "RVERS004", "resourcepack", "incompatible.zip", resource_pack(),
            Json::array({ModrinthWorld::requires_project("SHADE001", "incompatible")}));
    // Only the optional dependency lets the pack in. A required one and an incompatible one are
    // refused alike, since this installer does not resolve dependencies for the user.
    EXPECT_TRUE(install("resourcepack", "RPACK002", "RVERS002"));
    for (const auto& [project, version] : {std::pair{"RPACK003", "RVERS003"}, {"RPACK004", "RVERS004"}})
        EXPECT_EQ(install("resourcepack", project, version).error(), "Wydanie zasobów wymaga ręcznego rozwiązania zależności.");
    EXPECT_EQ(names_in(folder("resourcepacks")), std::vector<std::string>{"optional.zip"});
}

TEST_F(ResourceInstall, NeverReplacesOrShadowsAnotherFile) {
    std::ofstream(folder("resourcepacks") / "faithful.zip", std::ios::binary) << "another pack";
    EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001").error(), "Plik o tej nazwie już istnieje. Niczego nie nadpisano.");
    EXPECT_EQ(read_file(folder("resourcepacks") / "faithful.zip"), "another pack");
    // The existing file was noticed before anything was fetched.
    EXPECT_EQ(downloads("RPACK001", "RVERS001", "faithful.zip"), 0u);

    // Same size, other bytes.
    std::string same_size(resource_pack().size(), 'z');
    // With equal sizes only the content can tell the files apart. A check by name and length would
    // wrongly report the pack as already installed.
    std::ofstream(folder("shaderpacks") / "shader.zip", std::ios::binary) << std::string(shader_pack().size(), 'z');
    EXPECT_EQ(install("shader", "SHADE001", "SVERS001").error(), "Plik o tej nazwie już istnieje. Niczego nie nadpisano.");

    // A name that differs only in letter case is found after the download.
    std::filesystem::remove(folder("shaderpacks") / "shader.zip");
    std::ofstream(folder("shaderpacks") / "SHADER.zip", std::ios::binary) << "x";
    EXPECT_EQ(install("shader", "SHADE001", "SVERS001").error(), "Plik o tej nazwie już istnieje. Niczego nie nadpisano.");
    // The count spans both shader installs. The one above with equal sizes was refused before
    // downloading, so the single request belongs to this one: looking up shader.zip found nothing,
    // and the comparison without case came after the download.
    EXPECT_EQ(downloads("SHADE001", "SVERS001", "shader.zip"), 1u);
    EXPECT_EQ(names_in(folder("shaderpacks")), std::vector<std::string>{"SHADER.zip"});
}

TEST_F(ResourceInstall, ChecksTheDownloadAndTheInstanceBeforeWriting) {
    // The file matches its published hash, so it passes the download check and is refused only for
    // having pack.mcmeta one folder down.
    publish("RPACK005", "RVERS005", "resourcepack", "nested.zip", make_zip({entry("Nested/pack.mcmeta")}));
    EXPECT_EQ(install("resourcepack", "RPACK005", "RVERS005").error(), "ZIP nie zawiera oczekiwanej struktury zasobów.");
    world_.set_fault(modrinth_.cdn_host(), "/data/RPACK001/versions/RVERS001/faithful.zip",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::wrong_bytes));
    EXPECT_EQ(install("resourcepack", "RPACK001", "RVERS001").error(),
              "Plik nie zgadza się z sumą SHA-512 lub rozmiarem Modrinth.");
    world_.clear_faults();
    // The instance moves from 1.21.1 to 1.21 during the request, while the bytes served are
    // correct. The refusal can only come from comparing the instance again before writing.
    world_.route(modrinth_.cdn_host(), "GET", "/data/SHADE001/versions/SVERS001/shader.zip",
                 [this](const httplib::Request&, httplib::Response& res) {
                     ASSERT_TRUE(instance_store::store_instance(game_root_, {"van", "Instance van", "1.21", "Vanilla", 4}));
                     res.set_content(shader_pack(), "application/zip");
                 });
    EXPECT_EQ(install("shader", "SHADE001", "SVERS001").error(), "Instancja zmieniła się w trakcie pobierania.");
    EXPECT_TRUE(names_in(folder("shaderpacks")).empty());
    EXPECT_TRUE(names_in(folder("resourcepacks")).empty());
}

TEST_F(ResourceInstall, AHostileArchiveIsRefusedAndNothingIsWrittenAnywhere) {
    // Counted after the fixture has created its instance, over the whole world folder, which
    // contains the game root. An entry that escaped the pack folder would raise the number,
    // although a changed file content would not.
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(world_.folder()),
                                      std::filesystem::recursive_directory_iterator());
    int n = 0;
    for (const auto& c : fakeworld::hostile_archive_cases()) {
        std::vector<ArchiveEntry> entries = {entry("pack.mcmeta")};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        // Keeps both ids at eight characters: the first case gives HOSTIL01 and HVERS101. The
        // project ids stay distinct for up to 100 cases.
        const std::string number = std::to_string(100 + ++n);
        publish("HOSTIL" + number.substr(1), "HVERS" + number, "resourcepack", "hostile.zip", make_zip(entries));
        // The full install must report the same message as the checker alone. All cases share the
        // name hostile.zip, so a file written by one would get in the way of the next.
        EXPECT_EQ(install("resourcepack", "HOSTIL" + number.substr(1), "HVERS" + number).error(), c.message) << c.label;
    }
    EXPECT_TRUE(names_in(folder("resourcepacks")).empty());
    const auto after = std::distance(std::filesystem::recursive_directory_iterator(world_.folder()),
                                     std::filesystem::recursive_directory_iterator());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace nolt::modrinth
