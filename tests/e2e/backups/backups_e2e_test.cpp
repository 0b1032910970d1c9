// World backups through nolt-harness: a world of a few hundred files in nested
// folders with Polish names is backed up, listed, verified, changed on disk
// (each change found), and recovered as a new instance; a harness killed
// during a backup leaves no backup or a complete one; the limit of 100; the
// backups folder shown through a recording opener.
#include "core/digest.hpp"
#include "e2e/harness_driver.hpp"
#include "support/temp_folder.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <thread>
#include <map>
#include <random>

namespace nolt::e2e {
namespace {

using nlohmann::json;
using nolt::testing::read_file;
using nolt::testing::TempFolder;
using nolt::testing::write_file;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The id SetUp gives the prepared instance. The same string names its folder below instances and
// below world-backups.
constexpr const char* kInstance = "swiat-polski";

// Relative path to SHA-256 of every regular file below `root`.
std::map<std::string, std::string> hashes_below(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Keys are relative to `root`, so a world, its backup and its recovery compare equal
        // although they lie in different places. Empty folders leave no entry.
        if (entry.is_regular_file()) out[entry.path().lexically_relative(root).string()] = sha256_hex(read_file(entry.path()));
    }
    return out;
}

// Each test gets a temporary folder, a settings file and a running harness with one prepared
// instance. Members are destroyed in reverse order, so the harness ends before the folder it works
// in goes away.
class BackupsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The script appends each argument as a line of its own to the file "opened" beside it, so
        // a test can read what was opened and how often.
        const fs::path opener = tmp_.write("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        write_file(settings_, json{{"desktopOpener", opener.string()}}.dump());
        harness_ = start();
        const json profile = {{"id", kInstance}, {"name", "Świat"}, {"version", "1.21.4"}, {"loader", "Fabric"}, {"ram", 6}};
        ASSERT_TRUE(harness_->invoke("nolt_prepare_instance", {{"profile", profile}}));
    }

    // Also used after a kill: a new process on the same settings and data folder sees just what
    // the dead one left on disk.
    std::unique_ptr<HarnessDriver> start() {
        HarnessDriver::Options options;
        options.settings_file = settings_;
        options.data_dir = tmp_ / "data";
        return std::make_unique<HarnessDriver>(options);
    }

    fs::path game_root() const { return tmp_ / "data/dev.nolt.client/minecraft"; }
    fs::path saves() const { return game_root() / "instances" / kInstance / "saves"; }
    fs::path store() const { return game_root() / "world-backups" / kInstance; }

    // `count` files of 0 to `max_bytes` bytes spread over nested folders.
    void make_world(int count, std::size_t max_bytes) const {
        // The fixed seed gives the same sizes and bytes in each run.
        std::mt19937 random(27);
        const char* worlds[] = {"Zamek Łódź", "Żółta wyspa", "Gęśla jaźń"};
        const char* parts[] = {"region", "data", "playerdata", "DIM-1/region", "DIM1/region", "poi/ćma"};
        for (int i = 0; i < count; ++i) {
            // World and subfolder repeat after 18 files: file 1 goes to "Żółta wyspa/region" (1 %
            // 3 = 1, 1 / 3 = 0), and so does file 19. 360 files thus make 18 folders of 20.
            const std::string folder = std::string(worlds[i % 3]) + "/" + parts[(i / 3) % 6];
            // The + 1 lets `max_bytes` itself occur; a size of 0 can occur too.
            std::string content(random() % (max_bytes + 1), '\0');
            for (char& c : content) c = static_cast<char>(random());
            write_file(saves() / folder / ("plik-źdźbło-" + std::to_string(i) + ".dat"), content);
        }
        // A copy made from the list of files alone would lose these folders; the first test looks
        // for one after the recovery.
        for (const char* world : worlds) fs::create_directories(saves() / world / "pusty folder");
    }

    // A failure is recorded but does not stop the test, and the result is then null: check
    // is_object() before relying on its fields.
    json call_ok(const std::string& command, const json& args) {
        const json answer = harness_->call(command, args, 120s);
        EXPECT_TRUE(answer.contains("ok")) << command << ": " << answer.dump();
        return answer.value("ok", json());
    }
    // Returns "ok" for success, so one string comparison covers both outcomes.
    std::string call_err(const std::string& command, const json& args) {
        const json answer = harness_->call(command, args, 120s);
        return answer.contains("err") ? answer["err"].get<std::string>() : "ok";
    }

    TempFolder tmp_;
    fs::path settings_ = tmp_ / "settings.json";
    std::unique_ptr<HarnessDriver> harness_;
};

TEST_F(BackupsEndToEnd, BackedUpListedVerifiedChangedAndRecovered) {
    make_world(360, 48 * 1024);
    // Taken before the backup, as the measure for the backup, the recovered instance and, at the
    // end, the source itself.
    const auto source_hashes = hashes_below(saves());
    const json created = call_ok("nolt_world_backup_create", {{"id", kInstance}});
    ASSERT_TRUE(created.is_object());
    EXPECT_EQ(created["files"], 360);
    EXPECT_EQ(created["version"], "1.21.4");
    EXPECT_EQ(created["loader"], "Fabric");
    const std::string id = created["id"];
    const json backup = {{"id", kInstance}, {"backup", id}};

    const json listed = call_ok("nolt_world_backup_list", {{"id", kInstance}});
    EXPECT_EQ(listed, (json{{"backups", json::array({created})}, {"incomplete", 0}}));
    EXPECT_EQ(call_ok("nolt_world_backup_verify", backup), created);
    EXPECT_EQ(hashes_below(store() / id / "saves"), source_hashes);
    EXPECT_FALSE(fs::exists(store() / id / "manifest.part"));

    // Each change on disk is found, and undone before the next.
    const fs::path copy = store() / id / "saves";
    const std::string victim = "Żółta wyspa/region/plik-źdźbło-1.dat";
    ASSERT_TRUE(fs::exists(copy / victim));
    const std::string original = read_file(copy / victim);
    std::string edited = original;
    // One flipped bit leaves the name and the size as they were, so only a check of the content
    // can find it.
    edited[edited.size() / 2] ^= 1;
    write_file(copy / victim, edited);
    EXPECT_EQ(call_err("nolt_world_backup_verify", backup), "Niezgodna suma SHA-256 pliku: " + victim);
    write_file(copy / victim, original);
    // Verifying after the undo shows that the next error comes from the next change alone.
    EXPECT_EQ(call_err("nolt_world_backup_verify", backup), "ok");

    fs::remove(copy / victim);
    EXPECT_EQ(call_err("nolt_world_backup_verify", backup), "Zawartość kopii nie odpowiada manifestowi.");
    write_file(copy / victim, original);
    // An empty extra file adds no bytes, so it has to be noticed by its presence. The message is
    // the same as for a missing file.
    write_file(copy / "Zamek Łódź/nowy plik.dat", "");
    EXPECT_EQ(call_err("nolt_world_backup_verify", backup), "Zawartość kopii nie odpowiada manifestowi.");
    fs::remove(copy / "Zamek Łódź/nowy plik.dat");
    EXPECT_EQ(call_err("nolt_world_backup_verify", backup), "ok");

    const json recovered = call_ok("nolt_world_backup_recover", backup);
    const std::string new_id = recovered["id"];
    EXPECT_TRUE(new_id.starts_with("recovery-")) << new_id;
    // "recovery-" has 9 characters and 32 follow; the display name takes the first 8 of those 32.
    EXPECT_EQ(new_id.size(), 41u);
    EXPECT_EQ(recovered, (json{{"id", new_id}, {"name", "Recovery " + new_id.substr(9, 8)}, {"version", "1.21.4"},
                               {"loader", "Fabric"}, {"ram", 6}}));
    EXPECT_EQ(hashes_below(game_root() / "instances" / new_id / "saves"), source_hashes);
    EXPECT_TRUE(fs::is_directory(game_root() / "instances" / new_id / "saves/Gęśla jaźń/pusty folder"));
    EXPECT_TRUE(harness_->invoke("nolt_instance_info", {{"id", new_id}}));
    EXPECT_EQ(hashes_below(saves()), source_hashes);

    EXPECT_EQ(call_ok("nolt_world_backup_open", {{"id", kInstance}}), json(nullptr));
    // The exact match demands one call with one argument. Nothing waits here, so the opener must
    // have written its line before the command answers.
    EXPECT_EQ(read_file(tmp_ / "bin/opened"), store().string() + "\n");
}

TEST_F(BackupsEndToEnd, AKilledBackupIsAbsentOrComplete) {
    // About 70 MiB in all (1500 files of 48 KiB on average), so that the copying lasts long enough
    // to be interrupted.
    make_world(1500, 96 * 1024);
    // Kill points: as soon as the backup folder appears, once some files are
    // copied, and once the manifest is being written (or the backup is done).
    const std::vector<std::function<bool(const fs::path&)>> kill_when = {
        [](const fs::path&) { return true; },
        [](const fs::path& folder) {
            // The tree grows while it is walked, and "saves" may not exist yet. With an error code
            // the walk ends instead of throwing, and the next poll counts again.
            std::error_code ec;
            std::size_t n = 0;
            for (fs::recursive_directory_iterator it(folder / "saves", ec), end; !ec && it != end; it.increment(ec)) ++n;
            // The count includes folders as well as files.
            return n > 400;
        },
        [](const fs::path& folder) { return fs::exists(folder / "manifest.part") || fs::exists(folder / "manifest.json"); },
    };
    std::size_t made = 0;
    for (const auto& ready : kill_when) {
        // Backups of earlier rounds stay in the store, so the folder of this round is the one not
        // in this set.
        std::set<fs::path> before;
        if (fs::exists(store())) for (const auto& e : fs::directory_iterator(store())) before.insert(e.path());
        harness_->call("nolt_world_backup_list", {{"id", kInstance}});  // the harness is up and answering
        // The kill comes from a watcher of the disk while this thread waits in
        // the call, which then ends without an answer (or with the finished backup).
        const pid_t pid = harness_->pid();
        ASSERT_GT(pid, 0);
        fs::path folder;
        bool reached = false;
        // The kill is sent even when the wait runs out after 60 s, so the call below does not hang
        // on a harness nobody stops; `reached` then reports the failure.
        std::thread killer([&] {
            reached = nolt::testing::wait_until([&] {
                if (folder.empty() && fs::exists(store())) {
                    for (const auto& e : fs::directory_iterator(store())) {
                        if (!before.contains(e.path())) folder = e.path();
                    }
                }
                return !folder.empty() && ready(folder);
            }, 60s);
            ::kill(pid, SIGKILL);
        });
        harness_->call("nolt_world_backup_create", {{"id", kInstance}}, 120s);
        // The thread writes `folder` and `reached`, so neither may be read before it is joined.
        killer.join();
        EXPECT_TRUE(reached);
        // The signal went straight to the pid, so the driver has not yet collected the dead
        // process. This does so, and the new harness starts with the old one surely gone.
        harness_->kill_now();
        ++made;
        harness_ = start();
        const json listed = call_ok("nolt_world_backup_list", {{"id", kInstance}});
        ASSERT_TRUE(listed.is_object());
        // Each round must leave exactly one entry, finished or not: after the second round, for
        // example, the two counts add up to 2.
        EXPECT_EQ(listed["backups"].size() + listed["incomplete"].get<std::size_t>(), made);
        for (const json& summary : listed["backups"]) {
            EXPECT_EQ(call_err("nolt_world_backup_verify", {{"id", kInstance}, {"backup", summary["id"]}}), "ok");
        }
        // A listed backup is complete: its manifest was the last thing written.
        if (!fs::exists(folder / "manifest.json")) {
            for (const json& summary : listed["backups"]) EXPECT_NE(summary["id"], folder.filename().string());
        }
    }
}

TEST_F(BackupsEndToEnd, AHundredBackupsAreTheLimit) {
    // One tiny file keeps a hundred backups quick.
    write_file(saves() / "Mały świat/level.dat", "poziom");
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        const json created = call_ok("nolt_world_backup_create", {{"id", kInstance}});
        ASSERT_TRUE(created.is_object()) << i;
        ids.insert(created["id"].get<std::string>());
    }
    // Ids must stay distinct even for backups made in quick succession.
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_EQ(call_err("nolt_world_backup_create", {{"id", kInstance}}),
              "Limit 100 kopii. Przenieś starsze kopie na inny dysk.");
    const json listed = call_ok("nolt_world_backup_list", {{"id", kInstance}});
    // The refused attempt must leave nothing behind, neither a backup nor an incomplete one.
    EXPECT_EQ(listed["backups"].size(), 100u);
    EXPECT_EQ(listed["incomplete"], 0);
    // The stray file is entry 101. Listing worked with 100 entries and now fails, so the limit
    // applies to whatever lies in the folder, not just to backups.
    write_file(store() / "obcy plik", "");
    EXPECT_EQ(call_err("nolt_world_backup_list", {{"id", kInstance}}),
              "Osiągnięto limit 100 wpisów w katalogu kopii. Przenieś starsze kopie na inny dysk.");
}

}  // namespace
}  // namespace nolt::e2e
