// Modpacks end to end: the harness runs the real core against the fake
// Modrinth API and CDN; the test drives it by commands only and looks at the
// instances folder the core writes.
#include "e2e/harness_driver.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/modpack_catalog.hpp"
#include "fakeworld/modpack_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "fakeworld/test_modpack.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>

namespace nolt::e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class PackEndToEnd : public ::testing::Test {
protected:
    // The pack is published before the harness starts, so the catalogue is complete by the first
    // command.
    PackEndToEnd() : data_dir_(world_.folder() / "data") {
        pack_ = fakeworld::publish_test_modpack(modrinth_, packs_);
        start_harness();
    }

    // Starts a harness on the same data folder each time. A second one therefore finds whatever
    // the first left on disk, which the test with the killed harness relies on.
    void start_harness() {
        harness_ = std::make_unique<HarnessDriver>(
            HarnessDriver::Options{.settings_file = world_.write_settings_file(), .data_dir = data_dir_});
    }
    fs::path instances() const { return data_dir_ / "dev.nolt.client" / "minecraft" / "instances"; }
    // Sorted, since directory iteration has no fixed order. A folder that does not exist yet
    // counts as empty, so tests can compare with an empty list.
    std::vector<std::string> instance_folders() const {
        std::vector<std::string> names;
        if (fs::exists(instances()))
            for (const auto& entry : fs::directory_iterator(instances())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Json ok(const std::string& command, const Json& args = Json::object()) {
        const Json answer = harness_->call(command, args);
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", Json());
    }
    std::string err(const std::string& command, const Json& args = Json::object()) {
        const Json answer = harness_->call(command, args);
        EXPECT_TRUE(answer.contains("err")) << command << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // The archive hash is the one of the published pack, the same value a plan returns, so an
    // install can be sent without planning first.
    Json install_args(const std::string& id) const {
        return {{"projectId", fakeworld::kTestPackProject}, {"versionId", fakeworld::kTestPackVersion},
                {"archiveSha", pack_.published.archive_sha}, {"id", id}, {"name", "Test Pack"}, {"ram", 4}};
    }
    // Starts an install whose second download stalls, and waits until the
    // first file is written.
    std::future<Json> install_until_stalled(const std::string& id) {
        // Set before the install starts, so the second file stalls at its first request.
        world_.set_fault(modrinth_.cdn_host(), pack_.download_paths[1], fakeworld::Fault::of(fakeworld::Fault::Kind::stall));
        // The call blocks until the install ends, so it runs on its own thread. The id is captured
        // by value because the thread may outlive the caller's string. A future from std::async
        // also waits in its destructor, so the caller has to end the install by a cancel or a
        // kill.
        auto running = std::async(std::launch::async, [this, id] { return harness_->call("nolt_pack_install", install_args(id)); });
        const auto progress = harness_->poll("nolt_pack_progress", [](const Json& p) {
            // Defaults keep the predicate from throwing on a progress answer that lacks these
            // keys. Exactly 1 means the first file is finished and the stalled one is not counted.
            return p.value("state", "") == "running" && p.value("done", 0) == 1;
        });
        EXPECT_TRUE(progress) << progress.error();
        return running;
    }

    fakeworld::FakeWorld world_;
    fakeworld::ModrinthWorld modrinth_{world_};
    fakeworld::ModpackWorld packs_{modrinth_};
    fakeworld::TestModpack pack_;
    fs::path data_dir_;
    // Declared last, so the harness is destroyed before the fake services it uses.
    std::unique_ptr<HarnessDriver> harness_;
};

TEST_F(PackEndToEnd, SearchAndVersionsOfFabricPacks) {
    // The two literals join into one facets text, under which the search answer is registered; the
    // loader and game filters of the search below appear in it.
    const std::string facets = R"([["project_type:modpack"],["client_side:required","client_side:optional"],)"
                               R"(["versions:1.21.1"],["categories:fabric"]])";
    // One of the two hits supports only Quilt. The page must leave it out even though the service
    // returned it.
    modrinth_.add_search(facets, {{"hits", Json::array({fakeworld::modpack_hit("PACKPRJ1", {"fabric", "technology"}, {"1.21.1"}),
                                                        fakeworld::modpack_hit("QUILTPK1", {"quilt"}, {"1.21.1"})})},
                                  {"total_hits", 2}});
    const Json page = ok("nolt_pack_search", {{"query", "test"}, {"offset", 0}, {"sort", "relevance"}, {"game", "1.21.1"}, {"loader", "fabric"}});
    ASSERT_EQ(page["hits"].size(), 1u) << page.dump();
    EXPECT_EQ(page["hits"][0]["projectId"], "PACKPRJ1");
    // The loader name is taken out of the categories, leaving only "technology".
    EXPECT_EQ(page["hits"][0]["categories"], Json::array({"technology"}));
    EXPECT_EQ(page["hits"][0]["localState"], nullptr);
    // The total is the service's own figure and is not lowered for the hit that was dropped: one
    // hit is shown, but the total stays 2.
    EXPECT_EQ(page["total"], 2);
    EXPECT_EQ(err("nolt_pack_search", {{"query", ""}, {"offset", 0}, {"sort", "relevance"}, {"game", ""}, {"loader", "Fabric"}}),
              "Nieprawidłowy filtr paczek.");

    const Json versions = ok("nolt_pack_versions", {{"projectId", "PACKPRJ1"}, {"game", "1.21.1"}, {"loader", "fabric"}});
    ASSERT_EQ(versions.size(), 1u) << versions.dump();
    EXPECT_EQ(versions[0]["id"], "PACKVER1");
    EXPECT_EQ(versions[0]["bytes"], pack_.published.version["files"][0]["size"]);
    EXPECT_EQ(versions[0]["loaders"], Json::array({"fabric"}));
    // "PACK" is refused as an identifier, while the eight-character "PACKPRJ1" above is accepted.
    EXPECT_EQ(err("nolt_pack_versions", {{"projectId", "PACK"}, {"game", ""}, {"loader", ""}}), "Nieprawidłowy identyfikator paczki.");
}

TEST_F(PackEndToEnd, InstallsTheTestPackAsANewInstance) {
    const Json plan = ok("nolt_pack_plan", {{"projectId", "PACKPRJ1"}, {"versionId", "PACKVER1"}});
    ASSERT_EQ(plan.value("archiveSha", ""), pack_.published.archive_sha);
    // 3 required downloads and 2 overrides make the 5 files that the install and its progress
    // report below.
    EXPECT_EQ(plan["required"], 3);
    EXPECT_EQ(plan["overrides"], 2);
    Json args = install_args("made-from-pack");
    // The padded name must come back trimmed: "  Test Pack  " becomes "Test Pack" in the profile.
    args["name"] = "  Test Pack  ";
    const Json installed = ok("nolt_pack_install", args);
    EXPECT_EQ(installed, Json::parse(R"({"profile":{"id":"made-from-pack","name":"Test Pack","version":"1.21.1",)"
                                     R"("loader":"Fabric","ram":4},"fabricVersion":"0.16.14","files":5})"));
    const fs::path folder = instances() / "made-from-pack";
    for (const auto& [path, bytes] : pack_.written) EXPECT_EQ(testing::read_file(folder / path), bytes) << path;
    // The optional file is not part of the install, which agrees with the plan counting required
    // files only.
    EXPECT_FALSE(fs::exists(folder / "mods" / "optional.jar"));
    const Json record = Json::parse(testing::read_file(folder / "nolt-pack.json"));
    EXPECT_EQ(record["fabricVersion"], "0.16.14");
    EXPECT_EQ(record["archiveSha"], pack_.published.archive_sha);
    EXPECT_EQ(Json::parse(testing::read_file(folder / "instance.json"))["loader"], "Fabric");
    // The instance is the only folder left, so no staging folder survives a finished install.
    EXPECT_EQ(instance_folders(), std::vector<std::string>{"made-from-pack"});
    const Json progress = ok("nolt_pack_progress");
    // The file count takes in the overrides (3 + 2 = 5), while the verified bytes must equal the
    // pack's download_bytes.
    EXPECT_EQ(progress, Json({{"state", "done"}, {"done", 5}, {"total", 5}, {"verifiedBytes", pack_.download_bytes},
                              {"message", "Pliki paczki przygotowane."}}));
    // Each file once, the archive once for the plan and once for the install.
    for (const auto& path : pack_.download_paths) EXPECT_EQ(world_.count_requests(modrinth_.cdn_host(), path), 1u) << path;
    // The instance is the core's like any other.
    const Json info = ok("nolt_instance_info", {{"id", "made-from-pack"}});
    EXPECT_FALSE(info.is_null());
    // A second install under the same id finds it there and changes nothing.
    EXPECT_EQ(err("nolt_pack_install", install_args("made-from-pack")), "Instancja docelowa już istnieje.");
    EXPECT_EQ(instance_folders(), std::vector<std::string>{"made-from-pack"});
}

TEST_F(PackEndToEnd, CancelMidwayLeavesNothingAndASecondInstallAnswersTheQueueText) {
    auto running = install_until_stalled("cancelled-pack");
    // The queue hold comes first, so a second install meets the queue's text
    // and leaves the running install's progress as it was.
    EXPECT_EQ(err("nolt_pack_install", install_args("second-pack")), "Poczekaj na zakończenie kolejki pobierania.");
    // Read after the refusal: still 1 of 5, so the refused install did not reset the progress to
    // its own.
    const Json during = ok("nolt_pack_progress");
    EXPECT_EQ(during["state"], "running");
    EXPECT_EQ(during["done"], 1);
    EXPECT_EQ(during["total"], 5);

    EXPECT_EQ(ok("nolt_pack_cancel"), nullptr);
    // The stall is released only further down, so this returns only if the cancel breaks off a
    // download that is still waiting for data.
    const Json answer = running.get();
    EXPECT_EQ(answer.value("err", ""), "Instalacja paczki anulowana.") << answer.dump();
    const Json after = ok("nolt_pack_progress");
    EXPECT_EQ(after["state"], "cancelled");
    EXPECT_EQ(after["message"], "Instalacja paczki anulowana.");
    // The file already written is gone together with its staging folder, and the instance never
    // appeared.
    EXPECT_EQ(instance_folders(), std::vector<std::string>{});

    // The cancel died with its install: the next plan and install go through.
    world_.release_stalls();
    world_.clear_faults();
    EXPECT_EQ(ok("nolt_pack_plan", {{"projectId", "PACKPRJ1"}, {"versionId", "PACKVER1"}}).value("archiveSha", ""),
              pack_.published.archive_sha);
    // The same id can be used again at once, because the cancelled install left no folder under
    // it.
    ok("nolt_pack_install", install_args("cancelled-pack"));
    EXPECT_EQ(instance_folders(), std::vector<std::string>{"cancelled-pack"});
}

TEST_F(PackEndToEnd, AKilledHarnessLeavesOnlyItsStagingFolder) {
    auto running = install_until_stalled("killed-pack");
    harness_->kill_now();
    // Waits for the thread's call to return, since it uses the harness that start_harness replaces
    // below. The answer of a killed harness is not checked.
    running.get();
    const auto left = instance_folders();
    ASSERT_EQ(left.size(), 1u);
    // The staging name carries the process id of the harness that made it: for process 4242 it
    // starts with "pack-stage-4242-".
    EXPECT_TRUE(left[0].starts_with("pack-stage-" + std::to_string(harness_->pid()) + "-")) << left[0];
    EXPECT_TRUE(fs::exists(instances() / left[0] / "mods" / "alpha.jar"));
    // The first download is in the staging folder, but no instance.json is there yet, and nothing
    // exists under the instance's own id.
    EXPECT_FALSE(fs::exists(instances() / left[0] / "instance.json"));

    world_.release_stalls();
    world_.clear_faults();
    start_harness();
    // The leftover staging folder does not occupy the id, so the same install succeeds in a new
    // harness.
    ok("nolt_pack_install", install_args("killed-pack"));
    const auto after = instance_folders();
    // The new install leaves the old staging folder where it is and removes its own. The list is
    // sorted, so "killed-pack" comes before "pack-stage-".
    EXPECT_EQ(after, (std::vector<std::string>{"killed-pack", left[0]}));
    // The files must be complete, including the one whose download was stalled when the first
    // harness was killed.
    for (const auto& [path, bytes] : pack_.written) EXPECT_EQ(testing::read_file(instances() / "killed-pack" / path), bytes);
}

}  // namespace
}  // namespace nolt::e2e
