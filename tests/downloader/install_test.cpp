/*
 * Runs the vanilla installer on the test's own thread against a fake Mojang world, then compares
 * the status record, the files on disk and the requests that the world counted. A run has a fixed
 * frame: the running flag is set, the cancel flag cleared and the status begun before the
 * installer is called, and the installer clears the running flag itself. Faults in the world and
 * prepared folders steer it into retries, refusals and cancels. Other tests call single parts
 * directly: the download of one file, the task order and the status JSON.
 */
#include "core/file_verify.hpp"
#include "core/plain_files.hpp"
#include "downloader/flags.hpp"
#include "downloader/install.hpp"
#include "downloader/install_status.hpp"
#include "downloader/metadata.hpp"
#include "downloader/workers.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <numeric>
#include <thread>

namespace nolt::downloader {
namespace {

using fakeworld::Fault;
using fakeworld::FakeWorld;
using fakeworld::MojangWorld;
namespace fs = std::filesystem;


using nolt::testing::read_file;

// Finds leftovers of unfinished downloads by the mark in their names. A run that is refused early
// may not have created the root, and iterating over an absent folder would throw, hence the check
// first.
std::vector<fs::path> temp_files(const fs::path& root) {
    std::vector<fs::path> found;
    if (!fs::exists(root)) return found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().filename().string().find(".nolt-part-") != std::string::npos) found.push_back(e.path());
    }
    return found;
}

// Holds one fake world and one set of Mojang files per test. The files exist before serve() is
// called, so a test can pick one and route it by itself.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.use_for_transport();
        set_retry_pause_for_tests(std::chrono::milliseconds(10));
        root_ = world_.folder() / "root";
    }
    // The cancel flag belongs to the process and not to the fixture, so a cancel must not reach
    // the next test.
    void TearDown() override { vanilla_cancel_flag().store(false); }

    // What the queue's job runner does around the install thread.
    InstallStatus install(const std::string& version = "1.21.4") {
        // The exchange takes the flag and shows at the same time that no earlier run left it set.
        EXPECT_FALSE(vanilla_running_flag().exchange(true));
        vanilla_cancel_flag().store(false);
        begin_vanilla_status(root_, version);
        run_vanilla_install(root_, version);
        // The installer has to give the flag back on its own whatever the outcome, as this helper
        // is used for failing runs too.
        EXPECT_FALSE(vanilla_running_flag().load());
        return vanilla_status_snapshot(root_);
    }

    // Counts requests to hosts other than the metadata one, which leaves the game files: the
    // manifest, the version document and the asset index are not counted.
    std::size_t file_requests() const {
        std::size_t n = 0;
        for (const auto& r : world_.requests()) n += r.host != mojang_.meta_host() ? 1 : 0;
        return n;
    }

    FakeWorld world_;
    // The lambda is called on the spot, because the spec has to be changed before the world is
    // built from it. The asset count and sizes are bounded to keep a full install short.
    MojangWorld mojang_{[] {
        fakeworld::MojangSpec spec;
        spec.assets = 24;
        spec.asset_max_bytes = 200'000;
        return spec;
    }()};
    fs::path root_;
};

// The second run is what tells the counters apart: files and bytes done include files found
// correct on disk, while downloaded and transferred count only what came over the network.
TEST_F(InstallTest, FreshInstallThenVerifiedInPlace) {
    mojang_.serve(world_);
    InstallStatus first = install();
    EXPECT_EQ(first.state, "done") << first.message;
    EXPECT_EQ(first.message,
              "Wszystkie pliki gry pobrano lub zweryfikowano. Javę przygotujesz w zakładce Java. Logowanie nie jest "
              "jeszcze dostępne.");
    EXPECT_EQ(first.files_total, mojang_.files().size());
    EXPECT_EQ(first.files_done, first.files_total);
    EXPECT_EQ(first.bytes_total, mojang_.total_bytes());
    EXPECT_EQ(first.bytes_done, first.bytes_total);
    // On an empty disk without faults the three byte counters meet at the total, since each byte
    // is fetched once and kept.
    EXPECT_EQ(first.downloaded, first.bytes_total);
    EXPECT_EQ(first.transferred, first.bytes_total);
    EXPECT_EQ(first.root, root_.string());
    for (const auto& f : mojang_.files()) EXPECT_EQ(read_file(root_ / f.path), *f.bytes) << f.path;
    EXPECT_EQ(read_file(root_ / "versions/1.21.4/1.21.4.json"), mojang_.document_bytes());
    EXPECT_EQ(read_file(root_ / "assets/indexes/19.json"), mojang_.index_bytes());
    EXPECT_TRUE(temp_files(root_).empty());

    // Forgets the first run's requests, so the count at the end covers the second run alone.
    world_.clear_requests();
    InstallStatus second = install();
    EXPECT_EQ(second.state, "done");
    EXPECT_EQ(second.files_done, second.files_total);
    EXPECT_EQ(second.bytes_done, second.bytes_total);
    EXPECT_EQ(second.downloaded, 0u);
    EXPECT_EQ(second.transferred, 0u);
    // Checking the files in place must not ask for a single one, though the metadata may be
    // fetched again.
    EXPECT_EQ(file_requests(), 0u);
}

TEST_F(InstallTest, DamagedFileIsReplacedOthersKept) {
    mojang_.serve(world_);
    ASSERT_EQ(install().state, "done");
    // Any file of the plan would do; its new content differs in both size and sum.
    const auto& victim = mojang_.files()[3];
    { std::ofstream(root_ / victim.path, std::ios::binary) << "damaged"; }
    world_.clear_requests();
    InstallStatus repaired = install();
    EXPECT_EQ(repaired.state, "done");
    // Only the damaged file adds to the downloaded bytes, and the single request shows that the
    // others were kept.
    EXPECT_EQ(repaired.downloaded, victim.size());
    EXPECT_EQ(file_requests(), 1u);
    EXPECT_EQ(read_file(root_ / victim.path), *victim.bytes);
}

// The inode of a file: the same one until the file is replaced.
ino_t inode_of(const fs::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Tells a kept file from a rewritten one by the inode, as the content is the same in both cases
// after the run.
TEST_F(InstallTest, StoredMetadataIsWrittenAgainOnlyWhenItDiffers) {
    mojang_.serve(world_);
    ASSERT_EQ(install().state, "done");
    const fs::path document = root_ / "versions/1.21.4/1.21.4.json";
    const fs::path index = root_ / "assets/indexes/19.json";
    const ino_t document_inode = inode_of(document);
    { std::ofstream(index, std::ios::binary) << mojang_.index_bytes() << " "; }
    // Taken after the space was added: writing into an existing file keeps its inode, so a later
    // change comes from the install. The added space leaves the JSON valid but makes its bytes
    // differ.
    const ino_t index_inode = inode_of(index);
    ASSERT_EQ(install().state, "done");
    EXPECT_EQ(inode_of(document), document_inode) << "the same bytes are kept in place";
    EXPECT_NE(inode_of(index), index_inode) << "other bytes are replaced";
    EXPECT_EQ(read_file(index), mojang_.index_bytes());
    EXPECT_EQ(read_file(document), mojang_.document_bytes());
    EXPECT_TRUE(temp_files(root_).empty());
}

// A body with the wrong sum is thrown away and asked for once more, and the file still counts as
// one.
TEST_F(InstallTest, WrongBytesRetriedOnceThenCounted) {
    mojang_.serve(world_);
    const auto& f = mojang_.files()[5];
    Fault once = Fault::of(Fault::Kind::wrong_bytes);
    // The fault serves one request, so the second try gets the right bytes.
    once.times = 1;
    world_.set_fault(f.host, f.url_path, once);
    InstallStatus status = install();
    EXPECT_EQ(status.state, "done") << status.message;
    EXPECT_EQ(status.files_done, status.files_total);
    // Transferred bytes include the discarded body, so the sum is the whole plan plus this one
    // file a second time.
    EXPECT_EQ(status.transferred, mojang_.total_bytes() + f.size());
    EXPECT_EQ(world_.count_requests(f.host, f.url_path), 2u);
}

TEST_F(InstallTest, WrongBytesTwiceFailsTheInstallWithThePath) {
    mojang_.serve(world_);
    const auto& f = mojang_.files()[5];
    // Without a limit on its use the fault also meets the retry.
    world_.set_fault(f.host, f.url_path, Fault::of(Fault::Kind::wrong_bytes));
    InstallStatus status = install();
    EXPECT_EQ(status.state, "error");
    EXPECT_EQ(status.message, f.path + ": Suma lub rozmiar pobranego pliku nie zgadza się z Mojang.");
    // Two requests in all: the first try and one retry, then the install gives up.
    EXPECT_EQ(world_.count_requests(f.host, f.url_path), 2u);
    // Wrong bytes must not appear under the final name, not even for a failed install.
    EXPECT_FALSE(fs::exists(root_ / f.path));
    EXPECT_TRUE(temp_files(root_).empty());
}

// Calls the download of a single file directly, so the messages come without the path that the
// install puts in front of them.
TEST_F(InstallTest, LengthAndOversizeChecks) {
    const auto& announced = mojang_.files()[1];
    const auto& chunked = mojang_.files()[2];
    // Right bytes plus one under a length that differs from the plan.
    world_.route(announced.host, "GET", announced.url_path, [&](const httplib::Request&, httplib::Response& res) {
        // A body set in one piece is sent with its length, so the download can refuse it by
        // comparing that length with the plan's size.
        res.set_content(*announced.bytes + "x", "application/octet-stream");
    });
    auto client = build_download_client();
    ASSERT_TRUE(client);
    HeldFolders folders(root_);
    const DownloadTask a{announced.path, "https://" + announced.host + announced.url_path, announced.sha1, announced.size()};
    EXPECT_EQ(download_and_verify_file(*client, folders, a).error(), "Rozmiar odpowiedzi niezgodny z metadanymi.");

    // A chunked answer announces no length. The extra byte can be noticed only by counting what
    // arrives, which is why the message differs from the one above.
    world_.route(chunked.host, "GET", chunked.url_path, [&](const httplib::Request&, httplib::Response& res) {
        // The provider runs after the handler has returned, so the body is shared with it and not
        // kept on the handler's stack.
        auto body = std::make_shared<std::string>(*chunked.bytes + "x");
        res.set_chunked_content_provider("application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
            // Called again with a growing offset until the whole body is sent; done() then closes
            // the chunked answer.
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, std::min<std::size_t>(body->size() - offset, 4096));
        });
    });
    const DownloadTask c{chunked.path, "https://" + chunked.host + chunked.url_path, chunked.sha1, chunked.size()};
    EXPECT_EQ(download_and_verify_file(*client, folders, c).error(), "Plik jest większy niż zadeklarowano.");
    EXPECT_TRUE(temp_files(root_).empty());
}

// A folder under the name of a game file is neither removed nor filled. The install stops and
// names the path.
TEST_F(InstallTest, TargetThatIsAFolderIsNotReplaced) {
    mojang_.serve(world_);
    const auto& f = mojang_.files()[0];
    fs::create_directories(root_ / f.path);
    InstallStatus status = install();
    EXPECT_EQ(status.state, "error");
    EXPECT_EQ(status.message, f.path + ": Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");
    EXPECT_TRUE(fs::is_directory(root_ / f.path));
}

// The installer must not follow a link inside its root, nor a root that is itself a link. Each
// case would lead writes into the folder "elsewhere", or put a plain file where a folder is
// needed.
TEST_F(InstallTest, LinksAndFilesOnTheWayStopTheInstallAndNothingIsWrittenElsewhere) {
    mojang_.serve(world_);
    const fs::path elsewhere = world_.folder() / "elsewhere";
    fs::create_directories(elsewhere);
    // An asset is chosen because its folder lies several levels deep, which lets a link stand at
    // the last level or at the first.
    const auto asset = std::find_if(mojang_.files().begin(), mojang_.files().end(),
                                    [](const auto& f) { return f.path.starts_with("assets/objects/"); });
    ASSERT_NE(asset, mojang_.files().end());
    const fs::path asset_folder = fs::path(asset->path).parent_path();
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> arrange;
    };
    // The cases go from the deepest folder up to the root itself, since a check of the last folder
    // alone would miss a link higher up.
    const std::vector<Case> cases = {
        {"a folder of the plan is a link", [&](const fs::path& root) {
             fs::create_directories(root / asset_folder.parent_path());
             fs::create_directory_symlink(elsewhere, root / asset_folder);
         }},
        {"a folder on the way is a link", [&](const fs::path& root) {
             fs::create_directories(root);
             fs::create_directory_symlink(elsewhere, root / "assets");
         }},
        {"a file where a folder goes", [&](const fs::path& root) {
             fs::create_directories(root);
             std::ofstream(root / "libraries") << "x";
         }},
        {"the game root is a link", [&](const fs::path& root) {
             fs::create_directories(root.parent_path());
             fs::create_directory_symlink(elsewhere, root);
         }},
    };
    for (const Case& c : cases) {
        // The position in the list names the root, so each case starts with a fresh one. install()
        // reads root_, which is why the member is changed.
        root_ = world_.folder() / ("root-" + std::to_string(&c - cases.data()));
        c.arrange(root_);
        InstallStatus status = install();
        EXPECT_EQ(status.state, "error") << c.name;
        // Only the end is compared, because the text before it depends on the place where the
        // install stopped.
        EXPECT_TRUE(status.message.ends_with(kNotPlainDirectoryMessage)) << c.name << ": " << status.message;
        // This is the real point of the test: an error message alone would not show that nothing
        // went through the link.
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name;
        EXPECT_TRUE(temp_files(root_).empty()) << c.name;
    }
}

// The order takes the first task of each stretch, then the second of each, and so on. Tasks left
// over by the division come last.
TEST(DownloadWorkers, TheSpreadOrderTakesEveryTaskOnceFromEachStretchInTurn) {
    struct Case {
        std::size_t count, stretches;
        std::vector<std::size_t> expected;  // empty: only checked to be a permutation
    };
    // Ten tasks in three stretches have length 3 and start at 0, 3 and 6. The rounds are 0 3 6, 1
    // 4 7 and 2 5 8, and task 9 is left for the end. With fewer tasks than stretches, as in 3 and
    // 8, the plan order stays.
    const std::vector<Case> cases = {
        {0, 8, {}},
        {3, 8, {0, 1, 2}},
        {10, 3, {0, 3, 6, 1, 4, 7, 2, 5, 8, 9}},
        {8, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {16, 8, {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
        {3652, 8, {}},
        {5, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const std::vector<std::size_t> order = spread_task_order(c.count, c.stretches);
        if (!c.expected.empty()) {
            EXPECT_EQ(order, c.expected) << c.count << " in " << c.stretches;
        }
        // Sorted, the order must be 0, 1, 2 and so on, which shows that no task is lost or taken
        // twice.
        std::vector<std::size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::size_t> all(c.count);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sorted, all) << c.count << " in " << c.stretches;
    }
    // Tasks taken one after another lie an eighth of the plan apart.
    const std::vector<std::size_t> order = spread_task_order(3652, 8);
    // 3652 / 8 gives stretches of 456, which cover 3648 tasks; the four left over lie side by side
    // and are not checked.
    for (std::size_t k = 0; k + 1 < 3648; ++k) {
        // The sizes are unsigned, so the smaller one is taken from the larger. From the last
        // stretch back to the first the step is 3192 - 1 = 3191, also above 456.
        const std::size_t gap = order[k + 1] > order[k] ? order[k + 1] - order[k] : order[k] - order[k + 1];
        EXPECT_GE(gap, 456u) << k;
    }
}

// Large files are sorted by size and started first; only the remaining ones are spread over the
// plan.
TEST(DownloadWorkers, LargeFilesGoFirstLargestFirstThenTheRestSpread) {
    const std::uint64_t mib = kLargeFileBytes;
    // The limit itself counts as large (task 3), one byte less does not (task 9). Tasks 1 and 8
    // have equal sizes and must keep their plan order.
    const std::vector<std::uint64_t> sizes = {10, 2 * mib, 20, mib, 30, 40, 5 * mib, 50, 2 * mib, mib - 1};
    std::vector<DownloadTask> tasks;
    for (std::size_t i = 0; i < sizes.size(); ++i) tasks.push_back({"f" + std::to_string(i), "", "", sizes[i]});
    // The large ones by size (equal sizes in plan order), then the six others
    // {0, 2, 4, 5, 7, 9} taken from three stretches in turn.
    EXPECT_EQ(task_order(tasks, 3), (std::vector<std::size_t>{6, 1, 8, 3, 0, 4, 7, 2, 5, 9}));
    EXPECT_EQ(task_order({}, 8), std::vector<std::size_t>{});
}

// Each case spoils one piece of metadata and expects its own message, before a plan exists and
// before any game file is requested.
TEST_F(InstallTest, MetadataRefusals) {
    struct Case {
        const char* name;
        std::function<void(MojangWorld&)> edit;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"snapshot only",
         [](MojangWorld& w) {
             w.manifest["versions"][1]["type"] = "snapshot";
             w.seal();
         },
         "Nie znaleziono stabilnej wersji."},
        {"manifest url on another host",
         [](MojangWorld& w) {
             w.seal();
             std::string url = w.manifest["versions"][1]["url"];
             w.manifest["versions"][1]["url"] = "https://evil.test" + w.document_path();
             // Sealing once more would write the right address back, so the link to the document
             // is left out here and the foreign host stays.
             w.seal(MojangWorld::SealOptions{.link_index = true, .link_document = false});
         },
         "Odrzucono adres metadanych."},
        {"index id ..",
         [](MojangWorld& w) {
             w.seal();
             w.document["assetIndex"]["id"] = "..";
             // The link to the index is left alone to keep the changed id, while the manifest is
             // brought in line with the changed document. Otherwise the document's own sum would
             // fail first and hide this check.
             w.seal(MojangWorld::SealOptions{.link_index = false, .link_document = true});
         },
         "Nieprawidłowy identyfikator indeksu."},
        {"index url with a trailing slash",
         [](MojangWorld& w) {
             w.seal();
             w.document["assetIndex"]["url"] = w.document["assetIndex"]["url"].get<std::string>() + "/";
             w.seal(MojangWorld::SealOptions{.link_index = false, .link_document = true});
         },
         "Odrzucono adres indeksu."},
        {"index size differs",
         [](MojangWorld& w) {
             w.seal();
             // One byte more than the index really has; the sum still fits, so the size alone has
             // to cause the refusal.
             w.document["assetIndex"]["size"] = w.document["assetIndex"]["size"].get<std::uint64_t>() + 1;
             w.seal(MojangWorld::SealOptions{.link_index = false, .link_document = true});
         },
         "Metadane nie zgadzają się z sumą lub rozmiarem Mojang."},
        {"versions not a list",
         [](MojangWorld& w) {
             w.manifest["versions"] = nlohmann::json::object();
             w.seal();
         },
         "Nieprawidłowy manifest."},
    };
    for (const Case& c : cases) {
        FakeWorld world;
        // Each case needs a world of its own, which takes the place of the fixture's for the
        // transport.
        world.use_for_transport();
        MojangWorld mojang;
        c.edit(mojang);
        mojang.serve(world);
        const fs::path root = world.folder() / "root";
        vanilla_running_flag().store(true);
        vanilla_cancel_flag().store(false);
        begin_vanilla_status(root, "1.21.4");
        run_vanilla_install(root, "1.21.4");
        InstallStatus status = vanilla_status_snapshot(root);
        EXPECT_EQ(status.state, "error") << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        // A total of zero shows that the run stopped before it had a plan to count.
        EXPECT_EQ(status.files_total, 0u) << c.name;
        std::size_t files = 0;
        for (const auto& r : world.requests()) files += r.host != mojang.meta_host() ? 1 : 0;
        EXPECT_EQ(files, 0u) << c.name;
    }
}

// A cancel must also end a run that is waiting for metadata, with no files counted yet.
TEST_F(InstallTest, CancelDuringTheAssetIndex) {
    mojang_.serve(world_);
    world_.set_fault(mojang_.meta_host(), mojang_.index_path(), Fault::of(Fault::Kind::stall));
    vanilla_running_flag().store(true);
    vanilla_cancel_flag().store(false);
    begin_vanilla_status(root_, "1.21.4");
    // The install blocks this thread, so the cancel has to come from another one.
    std::thread canceller([this] {
        // Waiting for the request puts the cancel in the middle of the index download and not
        // before it.
        while (world_.count_requests(mojang_.meta_host(), mojang_.index_path()) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        vanilla_cancel_flag().store(true);
    });
    run_vanilla_install(root_, "1.21.4");
    canceller.join();
    // The stall is released only after the run has returned, so the run ended because of the
    // cancel and not because an answer came at last.
    world_.release_stalls();
    InstallStatus status = vanilla_status_snapshot(root_);
    EXPECT_EQ(status.state, "cancelled");
    EXPECT_EQ(status.message, "Anulowano. Poprawne pliki zostają na dysku.");
    EXPECT_EQ(status.files_total, 0u);
    EXPECT_FALSE(vanilla_running_flag().load());
}

// A cancelled install keeps the files it has completed and removes the unfinished ones.
TEST_F(InstallTest, CancelDuringFilesKeepsCompletedOnesAndNoTemporaries) {
    mojang_.serve(world_);
    const auto& slow = mojang_.files()[10];
    world_.set_fault(slow.host, slow.url_path, Fault::of(Fault::Kind::stall));
    vanilla_running_flag().store(true);
    vanilla_cancel_flag().store(false);
    begin_vanilla_status(root_, "1.21.4");
    std::thread canceller([&] {
        while (world_.count_requests(slow.host, slow.url_path) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The pause gives the other files time to finish, so that there is likely something to
        // keep when the cancel comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        vanilla_cancel_flag().store(true);
    });
    run_vanilla_install(root_, "1.21.4");
    canceller.join();
    world_.release_stalls();
    InstallStatus status = vanilla_status_snapshot(root_);
    EXPECT_EQ(status.state, "cancelled");
    // The stalled file cannot have been completed, so the count must stay below the total.
    EXPECT_LT(status.files_done, status.files_total);
    EXPECT_EQ(world_.count_requests(slow.host, slow.url_path), 1u);  // no retry while cancelling
    EXPECT_FALSE(fs::exists(root_ / slow.path));
    EXPECT_TRUE(temp_files(root_).empty());
    // Whatever was completed is the right file.
    for (const auto& f : mojang_.files()) {
        if (fs::exists(root_ / f.path)) {
            EXPECT_EQ(read_file(root_ / f.path), *f.bytes) << f.path;
        }
    }
}

// The status JSON has a fixed key order, and its root is the one given to the snapshot, even when
// no run has used that root.
TEST(InstallStatusTest, IdleBeforeAnyRunAndKeyOrder) {
    InstallStatus fresh;
    EXPECT_EQ(fresh.state, "idle");
    EXPECT_EQ(fresh.message, "Wybierz wersję do pobrania.");
    const auto json = install_status_json(vanilla_status_snapshot("/data/minecraft"));
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"state", "version", "message", "filesTotal", "filesDone", "bytesTotal",
                                               "bytesDone", "downloaded", "transferred", "root"}));
    EXPECT_EQ(json["root"], "/data/minecraft");
    // A root that is not UTF-8 is shown repaired.
    EXPECT_EQ(install_status_json(vanilla_status_snapshot(std::string("/a/\xff/b")))["root"], "/a/\xEF\xBF\xBD/b");
}

// With no tasks the workers must return at once without an error, and a game root that does not
// exist must not matter.
TEST(DownloadWorkers, EmptyPlanEndsAtOnce) {
    auto client = build_download_client();
    ASSERT_TRUE(client);
    DownloadRun run;
    // The run only points to the client, which therefore has to outlive it.
    run.client = &*client;
    run.game_root = "/nonexistent";
    run_download_workers(run);
    EXPECT_FALSE(run.failed.load());
    EXPECT_FALSE(run.first_error.lock("")->operator*().has_value());
}

}  // namespace
}  // namespace nolt::downloader
