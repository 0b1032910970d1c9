// The game-file install end to end: the real core in nolt-harness, the page's
// commands on its standard input, Mojang played by the fake world.
#include "e2e/harness_driver.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace nolt::e2e {
namespace {

using fakeworld::Fault;
using fakeworld::FakeWorld;
using fakeworld::MojangWorld;
using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using nolt::testing::read_file;

// Drives a full game-file install in a child harness process and then compares the disk and the
// fake's request log with what the fake published. A test serves the release, sets its faults,
// starts a harness and submits; from then on the job runs by itself and is followed by polling.
// The queue answers with its whole list, so the helpers pick a job out by id. The fixture joins
// both sides by path: the settings file and the data folder come from the fake world, and the tree
// is expected under root_.
json job_of(const json& jobs, std::uint32_t id) {
    for (const json& j : jobs) {
        if (j["id"] == id) return j;
    }
    // Becomes a JSON null, which job_in looks for. Callers that index the result straight away
    // rely on the id being listed.
    return nullptr;
}

// A job that isn't listed is in no state, so a poll built on this keeps waiting for it.
bool job_in(const json& jobs, std::uint32_t id, std::initializer_list<const char*> states) {
    const json j = job_of(jobs, id);
    if (j.is_null()) return false;
    for (const char* s : states) {
        if (j["state"] == s) return true;
    }
    return false;
}

MojangWorld make_release() {
    fakeworld::MojangSpec spec;
    // 480 assets make the list long enough for the tests that pick file 200, or that step in once
    // more than 20 or 60 files are done.
    spec.assets = 480;
    spec.asset_min_bytes = 1;
    spec.asset_max_bytes = 40'000;
    spec.libraries = 6;
    spec.client_jar_bytes = 2'000'000;
    return MojangWorld(spec);
}

class InstallEndToEnd : public ::testing::Test {
protected:
    // Called from the test body rather than from SetUp, so that faults can be set first and a
    // second harness can be started on the same data folder.
    std::unique_ptr<HarnessDriver> start_harness() {
        HarnessDriver::Options options;
        options.settings_file = world_.write_settings_file();
        options.data_dir = data_;
        return std::make_unique<HarnessDriver>(options);
    }

    // A refused submit is recorded as a failure and gives 0. EXPECT is used because gtest's ASSERT
    // macros need a function returning void.
    std::uint32_t submit(HarnessDriver& harness) {
        auto id = harness.invoke("nolt_queue_submit", {{"kind", "vanilla"}, {"version", "1.21.4"}});
        EXPECT_TRUE(id) << id.error();
        return id ? id->get<std::uint32_t>() : 0;
    }

    // Returns the whole job list, not the one job. Callers name all three final states, so that a
    // job that fails ends the wait at once instead of using up the 120 seconds. The lambda may
    // capture by reference because poll runs it before returning.
    Result<json> wait_for_job(HarnessDriver& harness, std::uint32_t id, std::initializer_list<const char*> states,
                              const std::function<void(const json&)>& seen = nullptr) {
        return harness.poll("nolt_queue_status", [&](const json& jobs) { return job_in(jobs, id, states); }, 120s, 100ms,
                            seen);
    }

    // Leaves out requests to the metadata host, so a repeated install may still ask for metadata
    // and count as 0 here.
    std::size_t file_requests() const {
        std::size_t n = 0;
        for (const auto& r : world_.requests()) n += r.host != mojang_.meta_host() ? 1 : 0;
        return n;
    }

    // Reports files that exist with the wrong content. A missing file is no half file: with one
    // file absent and one cut short, the result holds just the second.
    std::vector<fs::path> half_files() const {
        std::vector<fs::path> wrong;
        for (const auto& f : mojang_.files()) {
            const fs::path p = root_ / f.path;
            if (fs::exists(p) && read_file(p) != *f.bytes) wrong.push_back(p);
        }
        return wrong;
    }

    // Unlike half_files, this doesn't skip absent files. It looks at published files, so extra
    // ones in the tree go unnoticed.
    bool tree_complete() const {
        for (const auto& f : mojang_.files()) {
            if (read_file(root_ / f.path) != *f.bytes) return false;
        }
        return true;
    }

    std::size_t temporaries() const {
        std::size_t n = 0;
        // The recursive iterator throws on a folder that doesn't exist, and an install that never
        // wrote anything has no root yet.
        if (!fs::exists(root_)) return 0;
        for (const auto& e : fs::recursive_directory_iterator(root_)) {
            n += e.path().filename().string().find(".nolt-part-") != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // Declaration order matters: data_ is built from world_ and root_ from data_. The harness is a
    // local of each test, so it ends before these members are destroyed.
    FakeWorld world_;
    MojangWorld mojang_ = make_release();
    fs::path data_ = world_.folder() / "data";
    fs::path root_ = data_ / "dev.nolt.client" / "minecraft";
};

TEST_F(InstallEndToEnd, InstallsWithLiveProgressThenVerifiesInPlace) {
    mojang_.serve(world_, 40ms);
    auto harness = start_harness();
    auto idle = harness->invoke("nolt_install_status");
    ASSERT_TRUE(idle) << idle.error();
    EXPECT_EQ((*idle)["state"], "idle");
    EXPECT_EQ((*idle)["root"], root_.string());

    const std::uint32_t id = submit(*harness);
    std::uint64_t last_files = 0;
    bool rising = true, saw_rate = false, saw_eta = false, saw_running = false;
    // Runs on each polled list and gathers flags that are checked afterwards. rising can't
    // recover: counts of 5, 9 and 7 turn it false at the 7 for good.
    auto done = wait_for_job(*harness, id, {"done", "error", "cancelled"}, [&](const json& jobs) {
        const json m = job_of(jobs, id)["metrics"];
        const std::uint64_t files = m["filesDone"];
        rising = rising && files >= last_files;
        last_files = files;
        saw_running = saw_running || m["stage"] == "running";
        // The rate may be null or 0 in some answers; one positive number along the way is enough.
        saw_rate = saw_rate || (m["rate"].is_number() && m["rate"].get<std::uint64_t>() > 0);
        saw_eta = saw_eta || m["etaSeconds"].is_number();
    });
    ASSERT_TRUE(done) << done.error();
    const json job = job_of(*done, id);
    // The wait also ends on "error" and "cancelled", so a successful poll doesn't yet mean a
    // successful install.
    ASSERT_EQ(job["state"], "done") << job.dump();
    EXPECT_TRUE(rising);
    EXPECT_TRUE(saw_running);
    EXPECT_TRUE(saw_rate);
    EXPECT_TRUE(saw_eta);
    EXPECT_EQ(job["phase"], "vanilla");
    EXPECT_EQ(job["metrics"]["stage"], "done");
    EXPECT_EQ(job["metrics"]["filesDone"], mojang_.files().size());
    EXPECT_EQ(job["metrics"]["bytesDone"], mojang_.total_bytes());
    // The folder started empty, so each byte had to be downloaded.
    EXPECT_EQ(job["metrics"]["downloaded"], mojang_.total_bytes());
    // A finished job has no rate, though it had one while running.
    EXPECT_TRUE(job["metrics"]["rate"].is_null());

    auto status = harness->invoke("nolt_install_status");
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["state"], "done");
    EXPECT_EQ((*status)["filesDone"], (*status)["filesTotal"]);
    EXPECT_EQ((*status)["transferred"], mojang_.total_bytes());
    EXPECT_TRUE(tree_complete());
    EXPECT_EQ(temporaries(), 0u);

    // Again: everything is verified in place and nothing is fetched.
    world_.clear_requests();
    // The request log was cleared just before, so the count below covers this second run alone. A
    // finished job isn't reused: the same install gets a new id.
    const std::uint32_t again = submit(*harness);
    EXPECT_NE(again, id);
    auto second = wait_for_job(*harness, again, {"done", "error", "cancelled"});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(job_of(*second, again)["state"], "done");
    status = harness->invoke("nolt_install_status");
    // filesDone counts files verified in place too, so it reaches the full number while downloaded
    // stays 0.
    EXPECT_EQ((*status)["filesDone"], mojang_.files().size());
    EXPECT_EQ((*status)["downloaded"], 0);
    EXPECT_EQ((*status)["transferred"], 0);
    EXPECT_EQ(file_requests(), 0u);
    EXPECT_EQ(harness->finish(), 0);
}

TEST_F(InstallEndToEnd, CancelMidway) {
    mojang_.serve(world_, 10ms);
    // One stalled file keeps the job from completing before the cancel arrives, while the others
    // let filesDone pass 20.
    const auto& stalled = mojang_.files()[200];
    Fault stall;
    stall.kind = Fault::Kind::stall;
    world_.set_fault(stalled.host, stalled.url_path, stall);
    auto harness = start_harness();
    const std::uint32_t id = submit(*harness);
    ASSERT_TRUE(harness->poll("nolt_queue_status", [&](const json& jobs) {
        return job_of(jobs, id)["metrics"]["filesDone"].get<std::uint64_t>() > 20;
    }));
    EXPECT_TRUE(harness->invoke("nolt_queue_cancel", {{"id", id}}));
    auto listed = harness->invoke("nolt_queue_status");
    // The cancel command may answer before the job has stopped, so both states are right here.
    EXPECT_TRUE(job_in(*listed, id, {"cancelling", "cancelled"}));
    auto ended = wait_for_job(*harness, id, {"done", "error", "cancelled"});
    ASSERT_TRUE(ended) << ended.error();
    EXPECT_EQ(job_of(*ended, id)["state"], "cancelled");
    EXPECT_EQ(job_of(*ended, id)["metrics"]["message"], "Anulowano. Poprawne pliki pozostają na dysku.");
    auto status = harness->invoke("nolt_install_status");
    EXPECT_EQ((*status)["state"], "cancelled");
    // The queue and the install status word this message differently ("pozostają" and "zostają"),
    // and both texts are compared exactly.
    EXPECT_EQ((*status)["message"], "Anulowano. Poprawne pliki zostają na dysku.");
    EXPECT_LT((*status)["filesDone"].get<std::uint64_t>(), mojang_.files().size());
    EXPECT_TRUE(half_files().empty());
    EXPECT_EQ(temporaries(), 0u);
    // Lets the held answer go before the harness and the fake world are torn down.
    world_.release_stalls();
}

TEST_F(InstallEndToEnd, WrongBytesRetriedOnceThenFailRetryAndClear) {
    mojang_.serve(world_);
    const auto& bad = mojang_.files()[7];
    Fault wrong;
    wrong.kind = Fault::Kind::wrong_bytes;
    world_.set_fault(bad.host, bad.url_path, wrong);
    auto harness = start_harness();
    const std::uint32_t id = submit(*harness);
    auto failed = wait_for_job(*harness, id, {"done", "error", "cancelled"});
    ASSERT_TRUE(failed) << failed.error();
    const std::string message = bad.path + ": Suma lub rozmiar pobranego pliku nie zgadza się z Mojang.";
    EXPECT_EQ(job_of(*failed, id)["state"], "error");
    EXPECT_EQ(job_of(*failed, id)["metrics"]["message"], message);
    EXPECT_EQ((*harness->invoke("nolt_install_status"))["message"], message);
    // The first attempt and one retry make two requests.
    EXPECT_EQ(world_.count_requests(bad.host, bad.url_path), 2u);
    // Rejected bytes must not end up under the file's final name.
    EXPECT_FALSE(fs::exists(root_ / bad.path));

    world_.clear_faults();
    auto retried = harness->invoke("nolt_queue_retry", {{"id", id}});
    ASSERT_TRUE(retried) << retried.error();
    // A retry revives the same job, so its id stays valid for the wait below.
    EXPECT_EQ(*retried, id);
    auto done = wait_for_job(*harness, id, {"done", "error", "cancelled"});
    ASSERT_TRUE(done);
    EXPECT_EQ(job_of(*done, id)["state"], "done");
    EXPECT_TRUE(tree_complete());
    // The job is now "done", and a finished job can't be retried.
    EXPECT_EQ(harness->invoke("nolt_queue_retry", {{"id", id}}).error(), "Można ponowić tylko przerwane zadanie.");
    EXPECT_TRUE(harness->invoke("nolt_queue_clear"));
    EXPECT_EQ(*harness->invoke("nolt_queue_status"), json::array());
}

TEST_F(InstallEndToEnd, KilledHarnessLeavesNoHalfFileAndTheNextInstallRepairs) {
    mojang_.serve(world_, 20ms);
    {
        // The inner scope destroys this driver before the second harness starts on the same data
        // folder.
        auto harness = start_harness();
        const std::uint32_t id = submit(*harness);
        ASSERT_TRUE(harness->poll("nolt_queue_status", [&](const json& jobs) {
            return job_of(jobs, id)["metrics"]["filesDone"].get<std::uint64_t>() > 60;
        }, 60s, 20ms));
        // SIGKILL leaves the process no chance to tidy up, so the checks below see the disk just
        // as the install had it at that moment.
        harness->kill_now();
    }
    EXPECT_TRUE(half_files().empty());
    // Shows that the kill came before the install was complete; otherwise the second run would
    // have nothing to repair.
    EXPECT_FALSE(tree_complete());

    auto harness = start_harness();
    const std::uint32_t id = submit(*harness);
    auto done = wait_for_job(*harness, id, {"done", "error", "cancelled"});
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(job_of(*done, id)["state"], "done");
    auto status = harness->invoke("nolt_install_status");
    // Less than the total means that files from the killed run were kept and not fetched again.
    EXPECT_LT((*status)["downloaded"].get<std::uint64_t>(), mojang_.total_bytes());
    EXPECT_TRUE(tree_complete());
}

TEST_F(InstallEndToEnd, HeldQueueRefusesSubmitAndQueuesNothing) {
    mojang_.serve(world_);
    auto harness = start_harness();
    ASSERT_TRUE(harness->invoke("harness:hold-download-queue"));
    // Both ways of starting an install must respect the hold and give the same message.
    for (const char* command : {"nolt_queue_submit", "nolt_start_install"}) {
        auto refused = harness->invoke(command, {{"kind", "vanilla"}, {"version", "1.21.4"}});
        ASSERT_FALSE(refused) << command;
        EXPECT_EQ(refused.error(), "Poczekaj na zakończenie kontroli instancji.") << command;
    }
    EXPECT_EQ(*harness->invoke("nolt_queue_status"), json::array());
    EXPECT_EQ((*harness->invoke("nolt_install_status"))["state"], "idle");
    ASSERT_TRUE(harness->invoke("harness:release-download-queue"));
    EXPECT_TRUE(harness->invoke("nolt_start_install", {{"version", "1.21.4"}}));
    auto status = harness->invoke("nolt_queue_status");
    // An install begun with nolt_start_install shows up as a job in the queue as well.
    EXPECT_EQ(status->size(), 1u);
}

}  // namespace
}  // namespace nolt::e2e
