/*
 * Runs the backup operations end to end on a temporary root: create, list, verify, recover and
 * open. The fixture stores two instances and fills the saves of one on request, so a test can make
 * a backup, change files on disk and check the exact error that follows. A backup is a folder
 * named by its id under world-backups and the instance, holding manifest.json and a saves tree;
 * recovery turns it into a new instance beside the old one. The operations also depend on the
 * download queue and on one backup lock, and one test takes each of them to see the operations
 * refused.
 */
#include "world_backup/operations.hpp"

#include "core/digest.hpp"
#include "download_queue/hold.hpp"
#include "instance_store/profile.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"
#include "support/wait_until.hpp"
#include "world_backup/saves_scan.hpp"
#include "world_backup/store.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace nolt::world_backup {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;

// Starts with the instances alpha and beta stored and no world files; a test that needs worlds
// calls world() first.
class Backups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance_store::store_instance(root, {"alpha", "Alpha", "1.21.4", "Fabric", 6}));
        ASSERT_TRUE(instance_store::store_instance(root, {"beta", "Beta", "1.20.1", "Vanilla", 4}));
    }
    fs::path saves(const std::string& rel = "") const { return root / "instances/alpha/saves" / rel; }
    // Three files of 10 + 200,000 + 200,000 = 400,010 bytes, and one folder that no file path
    // implies. Later tests rely on these sizes and on the letters r and s.
    void world() const {
        tmp.write("instances/alpha/saves/Świat/level.dat", "level data");
        tmp.write("instances/alpha/saves/Świat/region/r.0.0.mca", std::string(200'000, 'r'));
        tmp.write("instances/alpha/saves/Świat/region/r.0.1.mca", std::string(200'000, 's'));
        fs::create_directories(saves("Świat/empty"));
    }
    // EXPECT does not stop the test, so the return handles both ways of having no backup: `made`
    // is false on an error, and `*made` is empty when there was nothing to save. The caller then
    // gets an empty Summary.
    Summary create() const {
        auto made = create_world_backup(root, "alpha");
        EXPECT_TRUE(made) << made.error();
        EXPECT_TRUE(made && *made);
        return made && *made ? **made : Summary{};
    }
    fs::path backup_saves(const Summary& s, const std::string& rel = "") const {
        return root / "world-backups/alpha" / s.id / "saves" / rel;
    }
    // Turns the result into text, so that one comparison covers both success and the exact error.
    std::string verify(const Summary& s) const {
        const auto verified = verify_world_backup(root, "alpha", s.id);
        return verified ? "ok" : verified.error();
    }

    // Must stay declared above `root`, which is initialised from it.
    TempFolder tmp;
    fs::path root = tmp.path();
};

TEST_F(Backups, EmptySavesAnswerNothingAndMakeNoStore) {
    // Having nothing to back up is a success that holds nullopt, not an error. Neither create nor
    // list may make the store folder on the way.
    EXPECT_EQ(create_world_backup(root, "alpha").value(), std::nullopt);
    EXPECT_FALSE(fs::exists(root / "world-backups"));
    const auto listed = list_world_backups(root, "alpha");
    EXPECT_TRUE(listed->backups.empty());
    EXPECT_EQ(listed->incomplete, 0u);
    EXPECT_FALSE(fs::exists(root / "world-backups"));
    EXPECT_EQ(verify_world_backup(root, "alpha", "save-0123456789abcdef0123456789abcdef").error(), kNoBackupsMessage);
}

TEST_F(Backups, OnlyEmptyFoldersMakeABackupWithNoFiles) {
    // Folders count as content even without files, so this gives a backup of 0 files and 0 bytes,
    // unlike saves with nothing in it. No file path implies w/e, so the folder must be carried
    // over for its own sake.
    fs::create_directories(saves("w/e"));
    const Summary s = create();
    EXPECT_EQ(s.files, 0u);
    EXPECT_EQ(s.bytes, 0u);
    EXPECT_EQ(verify(s), "ok");
    const auto recovered = recover_world_backup(root, "alpha", s.id);
    ASSERT_TRUE(recovered) << recovered.error();
    EXPECT_TRUE(fs::is_directory(root / "instances" / recovered->id / "saves/w/e"));
}

TEST_F(Backups, CreatePublishesAVerifiedCopyAndListsIt) {
    world();
    const Summary s = create();
    EXPECT_TRUE(is_backup_id(s.id));
    EXPECT_EQ(s.version, "1.21.4");
    EXPECT_EQ(s.loader, "Fabric");
    EXPECT_EQ(s.files, 3u);
    EXPECT_EQ(s.bytes, 400'010u);
    const fs::path folder = root / "world-backups/alpha" / s.id;
    EXPECT_EQ(tmp.listing("world-backups/alpha/" + s.id), "manifest.json saves");
    EXPECT_EQ(read_file(backup_saves(s, "Świat/level.dat")), "level data");
    EXPECT_TRUE(fs::is_directory(backup_saves(s, "Świat/empty")));
    const auto manifest = read_backup_manifest(folder, "alpha", s.id);
    ASSERT_TRUE(manifest);
    // Files are sorted by path, so index 0 is level.dat and index 1 is r.0.0.mca, the one filled
    // with r.
    EXPECT_EQ(manifest->files[1].sha256, sha256_hex(std::string(200'000, 'r')));
    EXPECT_EQ(manifest->directories, (std::vector<std::string>{"Świat", "Świat/empty", "Świat/region"}));

    const auto listed = list_world_backups(root, "alpha");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->backups.size(), 1u);
    EXPECT_EQ(listed->backups[0], s);
    EXPECT_EQ(verify(s), "ok");
    // Compares only the 18 characters before the id, which the test cannot know beforehand.
    EXPECT_EQ(backup_list_json(*listed).dump().substr(0, 18), "{\"backups\":[{\"id\":");
}

TEST_F(Backups, VerifyFindsEachKindOfChange) {
    world();
    const Summary s = create();
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::string message;
    };
    const std::string digest_of_region = "Niezgodna suma SHA-256 pliku: Świat/region/r.0.0.mca";
    // The message depends on how the change shows. An edit that keeps the size is found by its
    // digest; an added, removed or grown entry gives the mismatch message; a rename keeps the
    // counts and the total, and gives the missing-file message.
    const std::vector<Case> cases = {
        {"one byte edited", [](const fs::path& b) {
             std::string text = read_file(b / "Świat/region/r.0.0.mca");
             // Offset 123,456 lies inside the 200,000 bytes, and overwriting one r leaves the size
             // as it was.
             text[123'456] = 'x';
             testing::write_file(b / "Świat/region/r.0.0.mca", text);
         }, digest_of_region},
        {"extra empty folder", [](const fs::path& b) { fs::create_directory(b / "Świat/new"); }, kContentMismatchMessage},
        {"extra file", [](const fs::path& b) { testing::write_file(b / "Świat/extra", ""); }, kContentMismatchMessage},
        {"file removed", [](const fs::path& b) { fs::remove(b / "Świat/level.dat"); }, kContentMismatchMessage},
        {"file renamed", [](const fs::path& b) { fs::rename(b / "Świat/level.dat", b / "Świat/level.old"); },
         kMissingFileMessage},
        {"file grew", [](const fs::path& b) { testing::write_file(b / "Świat/level.dat", "level data!"); },
         kContentMismatchMessage},
        {"sizes swapped", [](const fs::path& b) {
             // 200,001 + 199,999 is still 400,000, so the count and the total agree with the
             // manifest and only a look at the single files finds the change. r.0.0.mca comes
             // first in order and is the one named.
             testing::write_file(b / "Świat/region/r.0.0.mca", std::string(200'001, 'r'));
             testing::write_file(b / "Świat/region/r.0.1.mca", std::string(199'999, 's'));
         }, digest_of_region},
        {"link put in", [](const fs::path& b) { fs::create_symlink("/etc/passwd", b / "Świat/link"); },
         kLinkInSavesMessage},
    };
    for (const Case& c : cases) {
        // All cases share one backup: the good tree is copied aside, the original is changed and
        // checked, then the copy takes its place. The rename also frees the name scratch for the
        // next round. The last check is an ASSERT because a bad restore would spoil the cases that
        // follow.
        const fs::path scratch = tmp / "scratch";
        fs::copy(backup_saves(s), scratch, fs::copy_options::recursive);
        c.change(backup_saves(s));
        EXPECT_EQ(verify(s), c.message) << c.what;
        fs::remove_all(backup_saves(s));
        fs::rename(scratch, backup_saves(s));
        ASSERT_EQ(verify(s), "ok") << c.what;
    }
}

TEST_F(Backups, AManifestMovedOrRenamedNoLongerVerifies) {
    world();
    const Summary s = create();
    const std::string other = "save-ffffffffffffffffffffffffffffffff";
    // The manifest inside still holds the old id, so the renamed folder fails the id rule. Moved
    // under beta with its first id back, it fails the instance rule instead.
    fs::rename(root / "world-backups/alpha" / s.id, root / "world-backups/alpha" / other);
    EXPECT_EQ(verify_world_backup(root, "alpha", other).error(), kBadManifestMessage);
    fs::create_directories(root / "world-backups/beta");
    fs::rename(root / "world-backups/alpha" / other, root / "world-backups/beta" / s.id);
    EXPECT_EQ(verify_world_backup(root, "beta", s.id).error(), kBadManifestMessage);
    EXPECT_EQ(verify_world_backup(root, "beta", "save-0123456789ABCDEF0123456789abcdef").error(), kBadBackupIdMessage);
    // A folder with a valid id for a name but a manifest that fails the rules is counted as
    // incomplete; the listing itself still succeeds.
    EXPECT_EQ(list_world_backups(root, "beta")->incomplete, 1u);
}

TEST_F(Backups, ListCountsWhatIsNotABackupAndOrdersNewestFirst) {
    world();
    const Summary s = create();
    const fs::path store = root / "world-backups/alpha";
    // Two more with one creation time: the larger id comes first.
    for (const char* id : {"save-00000000000000000000000000000001", "save-00000000000000000000000000000002"}) {
        fs::copy(store / s.id, store / id, fs::copy_options::recursive);
        // The id in the manifest must follow the new folder name, or the copy would break the id
        // rule and not be listed as a backup. The 5 ms make both copies newer than the first
        // backup.
        auto m = read_backup_manifest(store / s.id, "alpha", s.id).value();
        m.summary.id = id;
        m.summary.created_ms = s.created_ms + 5;
        testing::write_file(store / id / kManifestFileName, manifest_to_json(m));
    }
    testing::write_file(store / "notes.txt", "");
    fs::create_directories(store / "save-33333333333333333333333333333333/saves");  // no manifest
    fs::create_directories(store / "save-44444444444444444444444444444444");
    testing::write_file(store / "save-44444444444444444444444444444444/manifest.json", "{");
    testing::write_file(store / "save-55555555555555555555555555555555", "");
    const auto listed = list_world_backups(root, "alpha");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->backups.size(), 3u);
    EXPECT_EQ(listed->backups[0].id, "save-00000000000000000000000000000002");
    EXPECT_EQ(listed->backups[1].id, "save-00000000000000000000000000000001");
    EXPECT_EQ(listed->backups[2].id, s.id);
    // The four are notes.txt, the folder without a manifest, the folder with broken JSON, and the
    // plain file named like a backup.
    EXPECT_EQ(listed->incomplete, 4u);
}

TEST_F(Backups, AHundredEntriesStopCreateAndAHundredAndOneStopListing) {
    world();
    const fs::path store = root / "world-backups/alpha";
    fs::create_directories(store);
    // These names are no backup ids, yet they count towards the limit: 98 of them and the two
    // backups below make 100.
    for (int i = 0; i < 98; ++i) fs::create_directory(store / ("left-" + std::to_string(i)));
    create();  // the 99th entry
    const Summary hundredth = create();
    EXPECT_EQ(list_world_backups(root, "alpha")->incomplete, 98u);
    // At 100 entries listing still works but create is refused; at 101 both fail, with another
    // message. A backup whose id is known can still be verified.
    EXPECT_EQ(create_world_backup(root, "alpha").error(), kBackupLimitMessage);
    fs::create_directory(store / "left-extra");
    EXPECT_EQ(list_world_backups(root, "alpha").error(), kFolderOverLimitMessage);
    EXPECT_EQ(create_world_backup(root, "alpha").error(), kFolderOverLimitMessage);
    EXPECT_EQ(verify(hundredth), "ok");
}

TEST_F(Backups, CreateWaitsForTheQueueAndNeverLeavesThemHeld) {
    world();
    {
        auto hold = download_queue::QueueHold::take();
        ASSERT_TRUE(hold);
        // Recover gives the busy message even for an id that does not exist, so the queue is asked
        // before the backup is looked up.
        EXPECT_EQ(create_world_backup(root, "alpha").error(), download_queue::kQueueBusy);
        EXPECT_EQ(recover_world_backup(root, "alpha", "save-0123456789abcdef0123456789abcdef").error(),
                  download_queue::kQueueBusy);
    }
    {
        // The backup lock has a message of its own, and listing needs this lock as well.
        auto lock = lock_backup_operation();
        EXPECT_EQ(create_world_backup(root, "alpha").error(), kBackupBusyMessage);
        EXPECT_EQ(list_world_backups(root, "alpha").error(), kBackupBusyMessage);
    }
    // The empty answer here and the full create after it must both give back the queue and the
    // lock, or the two checks at the end would fail.
    EXPECT_EQ(create_world_backup(root, "beta").value(), std::nullopt);
    create();
    EXPECT_TRUE(download_queue::QueueHold::take());
    EXPECT_TRUE(lock_backup_operation());
}

TEST_F(Backups, AWorldFileTouchedDuringTheCopyFailsTheCreate) {
    // The size makes this copy long enough for the watching thread to notice it, and the names put
    // this file before z-level.dat.
    tmp.write("instances/alpha/saves/w/a-big.mca", std::string(64 * 1024 * 1024, 'b'));
    const fs::path later = tmp.write("instances/alpha/saves/w/z-level.dat", "level");
    // Touched as soon as the copy of the first file has begun, so before the
    // later file's own stamp check, or at the latest before the final rescan.
    std::thread game([&] {
        // A failed ASSERT leaves only this lambda, so the main thread still reaches join().
        ASSERT_TRUE(testing::wait_until([&] {
            std::error_code ec;
            // The tree may not exist yet and changes while it is walked, so an error just ends
            // this walk and the next poll starts a new one.
            for (fs::recursive_directory_iterator it(root / "world-backups", ec), end; !ec && it != end; it.increment(ec)) {
                if (it->path().filename() == "a-big.mca") return true;
            }
            return false;
        }));
        // The first entry is the access time, where UTIME_NOW makes the seconds count for nothing;
        // the second is the modification time. Size and content stay the same, so only the time
        // stamp shows the change.
        const timespec times[2] = {{0, UTIME_NOW}, {1'800'000'000, 1}};
        ASSERT_EQ(::utimensat(AT_FDCWD, later.c_str(), times, 0), 0);
    });
    EXPECT_EQ(create_world_backup(root, "alpha").error(), kFilesChangedMessage);
    // The thread must be joined on the way out of the test, since destroying a joinable
    // std::thread ends the program.
    game.join();
    const auto listed = list_world_backups(root, "alpha");
    EXPECT_TRUE(listed->backups.empty());
    // The unfinished copy stays on disk and is counted, but it is not offered as a backup.
    EXPECT_EQ(listed->incomplete, 1u);
}

TEST_F(Backups, SpecialEntriesInSavesAreRefusedWithoutOpeningThem) {
    world();
    // Opening a FIFO for reading normally blocks until a writer comes, so a scan that did so would
    // hang here. The refusal also comes before the store folder is made.
    tmp.make_fifo("instances/alpha/saves/Świat/pipe");
    EXPECT_EQ(create_world_backup(root, "alpha").error(), kSpecialFileMessage);
    EXPECT_FALSE(fs::exists(root / "world-backups"));
}

TEST_F(Backups, RecoverMakesANewInstanceEachTimeAndLeavesTheSourceAlone) {
    world();
    const Summary s = create();
    // The scan holds file stamps as well as paths, so comparing it again at the end also shows a
    // source file that was rewritten with the same bytes.
    const auto before = scan_world_saves(saves()).value();
    const auto first = recover_world_backup(root, "alpha", s.id);
    const auto second = recover_world_backup(root, "alpha", s.id);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE(first->id, second->id);
    EXPECT_TRUE(first->id.starts_with("recovery-"));
    // "recovery-" has 9 characters and 32 more follow. The display name takes the first 8 of
    // those: recovery-0123abcd and so on becomes "Recovery 0123abcd".
    EXPECT_EQ(first->id.size(), 41u);
    EXPECT_EQ(first->name, "Recovery " + first->id.substr(9, 8));
    EXPECT_EQ(first->version, "1.21.4");
    EXPECT_EQ(first->loader, "Fabric");
    // The summary in the manifest has no such value; 6 is what SetUp stored for alpha.
    EXPECT_EQ(first->ram, 6);
    EXPECT_EQ(instance_store::read_instance_profile(root, first->id).value(), *first);
    const fs::path recovered = root / "instances" / first->id / "saves";
    EXPECT_EQ(read_file(recovered / "Świat/region/r.0.1.mca"), std::string(200'000, 's'));
    EXPECT_TRUE(fs::is_directory(recovered / "Świat/empty"));
    EXPECT_EQ(scan_world_saves(saves()).value(), before);
    EXPECT_EQ(verify(s), "ok");
}

TEST_F(Backups, RecoverChecksTheBackupBeforeWritingAnything) {
    world();
    const Summary s = create();
    // Ten bytes as before, so the size fits and only the digest differs. The unchanged listing
    // below shows that no new instance folder was begun.
    testing::write_file(backup_saves(s, "Świat/level.dat"), "LEVEL DATA");
    const auto instances_before = tmp.listing("instances");
    EXPECT_EQ(recover_world_backup(root, "alpha", s.id).error(), "Niezgodna suma SHA-256 pliku: Świat/level.dat");
    EXPECT_EQ(tmp.listing("instances"), instances_before);
    EXPECT_EQ(recover_world_backup(root, "alpha", "SAVE-0123456789abcdef0123456789abcdef").error(), kBadBackupIdMessage);
}

TEST_F(Backups, ALoaderTheStoreRefusesIsCopiedThenRefused) {
    world();
    const Summary s = create();
    const fs::path folder = root / "world-backups/alpha" / s.id;
    auto m = read_backup_manifest(folder, "alpha", s.id).value();
    // The manifest rules let this loader name through, as the verify below shows; the refusal
    // comes from the instance store.
    m.summary.loader = "Cauldron";
    fs::remove(folder / kManifestFileName);
    testing::write_file(folder / kManifestFileName, manifest_to_json(m));
    EXPECT_EQ(verify(s), "ok");
    const auto instances_before = tmp.listing("instances");
    EXPECT_EQ(recover_world_backup(root, "alpha", s.id).error(), instance_store::kBadProfileMessage);
    // The saves are already copied when the profile is refused, so a recovery folder without
    // instance.json remains.
    for (const auto& entry : fs::directory_iterator(root / "instances")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("recovery-")) continue;
        EXPECT_TRUE(fs::exists(entry.path() / "saves/Świat/level.dat"));
        EXPECT_FALSE(fs::exists(entry.path() / "instance.json"));
    }
    EXPECT_NE(tmp.listing("instances"), instances_before);
}

TEST_F(Backups, OpenMakesTheFolderAndHandsItToTheOpener) {
    // A script that appends each argument on its own line to a file beside itself, so the test can
    // see that the folder path was the only one passed.
    const fs::path opener =
        tmp.write("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    ASSERT_TRUE(open_backup_folder(root, "alpha", opener));
    EXPECT_EQ(read_file(tmp / "bin/opened"), (root / "world-backups/alpha").string() + "\n");
    EXPECT_TRUE(fs::is_directory(root / "world-backups/alpha"));
    // The backup folder is made even when the opener cannot be started. A missing parent folder of
    // the opener and a missing opener in an existing folder give different messages.
    EXPECT_EQ(open_backup_folder(root, "beta", "/no/such/folder/opener").error(), "Nie znaleziono katalogu Windows.");
    EXPECT_TRUE(fs::is_directory(root / "world-backups/beta"));
    EXPECT_EQ(open_backup_folder(root, "beta", tmp / "bin/missing").error(), "Nie znaleziono Eksploratora Windows.");
    // gamma was never stored as an instance, so it is refused.
    EXPECT_EQ(open_backup_folder(root, "gamma", opener).error(), instance_store::kPrepareFirstMessage);
    EXPECT_TRUE(lock_backup_operation());
}

}  // namespace
}  // namespace nolt::world_backup
