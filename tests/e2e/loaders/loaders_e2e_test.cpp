// Fabric and Quilt installs end to end: the harness runs the real core, which
// reaches the fake loader services; the test drives it by commands only and
// looks at the files it leaves under the game root.
#include "e2e/harness_driver.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/loader_services.hpp"
#include "support/temp_folder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace nolt::e2e {
namespace {

using fakeworld::FakeLoaderRelease;
using fakeworld::FakeWorld;
using fakeworld::LoaderService;
using fakeworld::LoaderServices;
using Json = nlohmann::json;

using nolt::testing::read_file;

class LoadersEndToEnd : public ::testing::Test {
protected:
    // The initialisers depend on the order in which the members are declared: the settings file
    // and the data folder both come from world_, so it must exist before the harness starts.
    LoadersEndToEnd()
        : services_(world_),
          data_dir_(world_.folder() / "data"),
          harness_({.settings_file = world_.write_settings_file(), .data_dir = data_dir_}) {}

    std::filesystem::path game_root() const { return data_dir_ / "dev.nolt.client" / "minecraft"; }

    // Returns what is under "ok". An error answer fails the test without stopping it and gives
    // null, so callers that go on to index the result see null and not an exception from here.
    Json ok(const std::string& command, const Json& args = Json::object()) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", Json());
    }
    // The counterpart for refusals: the call must fail, and the error text is returned for an
    // exact comparison.
    std::string err(const std::string& command, const Json& args = Json::object()) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("err")) << command << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // Polls until `done` holds for the answer of `command` (at most 60 s).
    Json poll(const std::string& command, const std::function<bool(const Json&)>& done) {
        // A poll that runs out is recorded as a failure and gives null, which wait_for_job then
        // walks as an empty list.
        auto settled = harness_.poll(command, done);
        EXPECT_TRUE(settled) << command << " never settled: " << settled.error();
        return settled ? *settled : Json();
    }
    // Waits for the queue entry with this id to reach one of its three end states and returns that
    // entry. An id not yet listed just keeps the poll going; null comes back only when the poll
    // failed or the entry is gone.
    Json wait_for_job(std::uint32_t id) {
        const Json jobs = poll("nolt_queue_status", [id](const Json& list) {
            for (const auto& job : list) {
                if (job["id"] == id) {
                    const std::string state = job["state"];
                    return state == "done" || state == "error" || state == "cancelled";
                }
            }
            return false;
        });
        for (const auto& job : jobs) {
            if (job["id"] == id) return job;
        }
        return Json();
    }

    // Declared first and so destroyed last: the harness, declared last, stops while the fake
    // services it talks to still exist.
    FakeWorld world_;
    LoaderServices services_;
    std::filesystem::path data_dir_;
    HarnessDriver harness_;
};

// Goes through the life of one install: nothing there, installed, one library damaged, repaired.
// Each stage is checked both in the answers of the commands and in the files or requests behind
// them.
TEST_F(LoadersEndToEnd, FabricInstallInspectTamperAndRepair) {
    const auto release = LoaderServices::typical_release(LoaderService::fabric, "1.21.1", "0.16.9");
    services_.serve_stable_list(LoaderService::fabric, "1.21.1", "0.16.9");
    const std::string profile = services_.serve_release(release);

    EXPECT_EQ(ok("nolt_fabric_status")["state"], "idle");
    // With nothing installed, inspect still answers normally: an empty loader, zero counts and
    // ready false, not an error.
    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.21.1"}}),
              Json::parse(R"({"game":"1.21.1","loader":"","expected":0,"verified":0,"ready":false,"message":"Nie zainstalowano Fabric."})"));

    // The start command answers null and gives no job id, so the id is read from the queue, where
    // this is the only entry.
    EXPECT_EQ(ok("nolt_fabric_start", {{"game", "1.21.1"}}), Json());
    const Json job = wait_for_job(ok("nolt_queue_status")[0]["id"]);
    EXPECT_EQ(job["kind"], "fabric");
    EXPECT_EQ(job["state"], "done");
    Json status = ok("nolt_fabric_status");
    // The whole object is compared, so an added or missing key fails as well. On a first install
    // all 4 files are fetched, and the downloaded and transferred counts agree at 165000.
    EXPECT_EQ(status, Json({{"state", "done"},
                            {"game", "1.21.1"},
                            {"loader", "0.16.9"},
                            {"message", "Fabric Loader i biblioteki zweryfikowane. Gra nie została uruchomiona."},
                            {"filesTotal", 4},
                            {"filesDone", 4},
                            {"downloaded", 165000},
                            {"transferred", 165000}}));
    // The stored profile must be byte for byte what the service sent, not a re-serialised copy.
    EXPECT_TRUE(read_file(game_root() / "fabric/1.21.1/0.16.9/profile.json") == profile);
    const Json receipt = Json::parse(read_file(game_root() / "fabric/1.21.1/receipt.json"));
    EXPECT_EQ(receipt["loader"], "0.16.9");
    EXPECT_EQ(receipt["artifacts"].size(), 4u);

    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.21.1"}}),
              Json::parse(R"({"game":"1.21.1","loader":"0.16.9","expected":4,"verified":4,"ready":true,"message":"Profil i biblioteki Fabric zweryfikowane."})"));

    // One byte of a library changed on disk: inspect finds it, a second install repairs it.
    const auto jar = game_root() / "fabric/1.21.1/0.16.9/libraries" / LoaderServices::maven_path(release.jars[1].coordinate);
    std::string bytes = read_file(jar);
    // Flipping one bit always changes the byte and keeps the file's length, so a check of the size
    // alone would not notice it.
    bytes[100] ^= 0x20;
    std::ofstream(jar, std::ios::binary | std::ios::trunc) << bytes;
    Json inspection = ok("nolt_fabric_inspect", {{"game", "1.21.1"}});
    EXPECT_EQ(inspection["ready"], false);
    // Of the 4 files, only the changed one drops out: 4 - 1 = 3.
    EXPECT_EQ(inspection["verified"], 3);
    EXPECT_EQ(inspection["message"], "Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric.");

    // Forgets the requests of the first install, so that the count of 1 below covers the repair
    // only.
    world_.clear_requests();
    // The repair is the same install submitted again, this time through the general queue command,
    // which does answer with the job id.
    const Json repair = ok("nolt_queue_submit", {{"kind", "fabric"}, {"version", "1.21.1"}});
    EXPECT_EQ(wait_for_job(repair.get<std::uint32_t>())["state"], "done");
    status = ok("nolt_fabric_status");
    EXPECT_EQ(status["state"], "done");
    // Only the damaged jar counts as downloaded; the three intact files are kept and add nothing
    // to the figure.
    EXPECT_EQ(status["downloaded"], release.jars[1].bytes.size());
    auto [host, path] = LoaderServices::jar_location(release.jars[1]);
    EXPECT_EQ(world_.count_requests(host, path), 1u);
    EXPECT_TRUE(read_file(jar) == release.jars[1].bytes);
    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.21.1"}})["ready"], true);
}

// Quilt has its own folder, status and inspection. After a Quilt install the Fabric status must
// still be idle, and a Fabric inspection of the same game version must find nothing.
TEST_F(LoadersEndToEnd, QuiltThroughTheQueueLeavesFabricAlone) {
    services_.serve_typical(LoaderService::quilt, "1.20.1", "0.26.4");
    const Json id = ok("nolt_queue_submit", {{"kind", "quilt"}, {"version", "1.20.1"}});
    // Stops the test here, because reading a number out of any other JSON type below would throw.
    ASSERT_TRUE(id.is_number_unsigned());
    const Json job = wait_for_job(id.get<std::uint32_t>());
    EXPECT_EQ(job["state"], "done") << job.dump();
    EXPECT_EQ(job["metrics"]["message"], "Quilt Loader i biblioteki zweryfikowane. Gra nie została uruchomiona.");
    EXPECT_TRUE(std::filesystem::exists(game_root() / "quilt/1.20.1/receipt.json"));
    EXPECT_TRUE(std::filesystem::exists(game_root() / "quilt/1.20.1/0.26.4/profile.json"));

    EXPECT_EQ(ok("nolt_fabric_status")["state"], "idle");
    const Json inspection = ok("nolt_quilt_inspect", {{"game", "1.20.1"}});
    EXPECT_EQ(inspection["ready"], true);
    EXPECT_EQ(inspection["loader"], "0.26.4");
    EXPECT_EQ(inspection["message"], "Profil i biblioteki Quilt zweryfikowane.");
    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.20.1"}})["message"], "Nie zainstalowano Fabric.");
}

TEST_F(LoadersEndToEnd, LibraryFromAnotherRepositoryIsRefused) {
    auto release = LoaderServices::typical_release(LoaderService::fabric, "1.20.1", "0.15.11");
    // Changed before the release is served, so the profile the harness receives already names the
    // foreign host.
    release.jars[0].repository = "https://maven.evil.test/";
    services_.serve_stable_list(LoaderService::fabric, "1.20.1", "0.15.11");
    services_.serve_release(release);
    EXPECT_EQ(ok("nolt_fabric_start", {{"game", "1.20.1"}}), Json());
    const Json job = wait_for_job(ok("nolt_queue_status")[0]["id"]);
    EXPECT_EQ(job["state"], "error");
    // The same text must reach both the queue entry and the Fabric status, which are read
    // separately.
    EXPECT_EQ(job["metrics"]["message"], "Odrzucono nieoficjalne źródło biblioteki Fabric.");
    const Json status = ok("nolt_fabric_status");
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["message"], "Odrzucono nieoficjalne źródło biblioteki Fabric.");
    // No request at all reached the foreign host: the library is refused before a download is
    // tried.
    EXPECT_EQ(world_.count_requests("maven.evil.test", "/" + LoaderServices::maven_path(release.jars[0].coordinate)), 0u);
    // Without a receipt a failed install counts as not installed, which the inspection below
    // confirms.
    EXPECT_FALSE(std::filesystem::exists(game_root() / "fabric/1.20.1/receipt.json"));
    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.20.1"}})["message"], "Nie zainstalowano Fabric.");
}

TEST_F(LoadersEndToEnd, CancelAndRefusals) {
    auto release = LoaderServices::typical_release(LoaderService::fabric, "1.21", "0.16.9");
    // A large, slow jar keeps the job running long enough for the cancel to arrive in the middle
    // of the download.
    release.jars[1].bytes.resize(600000, 'z');
    release.jars[1].slow = true;
    services_.serve_stable_list(LoaderService::fabric, "1.21", "0.16.9");
    services_.serve_release(release);

    // Nothing running: cancel answers null and changes nothing.
    EXPECT_EQ(ok("nolt_fabric_cancel"), Json());
    EXPECT_EQ(ok("nolt_fabric_start", {{"game", "1.21"}}), Json());
    // A second start for the same game while the first job is pending also answers null but adds
    // no job, so the queue stays at one entry.
    EXPECT_EQ(ok("nolt_fabric_start", {{"game", "1.21"}}), Json());
    EXPECT_EQ(ok("nolt_queue_status").size(), 1u);
    // Waits until bytes are really moving, so the cancel meets a transfer in progress and not a
    // job still waiting to start.
    poll("nolt_fabric_status", [](const Json& s) { return s["state"] == "running" && s["transferred"] > 3000; });
    EXPECT_EQ(ok("nolt_fabric_cancel"), Json());
    EXPECT_EQ(wait_for_job(ok("nolt_queue_status")[0]["id"])["state"], "cancelled");
    const Json status = ok("nolt_fabric_status");
    EXPECT_EQ(status["state"], "cancelled");
    EXPECT_EQ(status["message"], "Anulowano pobieranie Fabric.");

    // The next Fabric job is not stopped by the earlier cancel.
    release.jars[1].slow = false;
    services_.serve_release(release);
    EXPECT_EQ(ok("nolt_fabric_start", {{"game", "1.21"}}), Json());
    // The cancelled job keeps its place at index 0, so the new one is at index 1.
    EXPECT_EQ(wait_for_job(ok("nolt_queue_status")[1]["id"])["state"], "done");
    EXPECT_EQ(ok("nolt_fabric_inspect", {{"game", "1.21"}})["ready"], true);

    // The two commands word the refusal differently, one with a slash and one with "i" between the
    // versions, so each text is checked exactly.
    EXPECT_EQ(err("nolt_fabric_start", {{"game", "1.19.4"}}), "Obsługiwane są wersje 1.20.x / 1.21.x.");
    EXPECT_EQ(err("nolt_quilt_inspect", {{"game", "1.19"}}), "Obsługiwane są wersje 1.20.x i 1.21.x.");
    // The refused start added nothing: only the cancelled and the finished job are listed.
    EXPECT_EQ(ok("nolt_queue_status").size(), 2u);
}

}  // namespace
}  // namespace nolt::e2e
