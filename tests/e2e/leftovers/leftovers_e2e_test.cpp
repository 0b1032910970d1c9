// Runs killed at the points where they leave files behind, and the next run
// of the same operation, which must leave nothing of them: the game files'
// temporary files, the Java staging folder, and a Java runtime folder placed
// but never named by a receipt.
#include "e2e/harness_driver.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "fakeworld/mojang_world.hpp"
#include "support/wait_until.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace nolt::e2e {
namespace {

using fakeworld::AdoptiumWorld;
using fakeworld::Fault;
using fakeworld::FakeWorld;
using fakeworld::MojangWorld;
using nlohmann::json;
using nolt::testing::wait_until;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every entry below `root` whose name contains `part`, as paths relative to it.
std::vector<std::string> entries_named(const fs::path& root, std::string_view part) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().find(part) != std::string::npos) {
            found.push_back(it->path().lexically_relative(root).string());
        }
    }
    return found;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LeftoversEndToEnd : public ::testing::Test {
protected:
    void TearDown() override { world_.release_stalls(); }

    std::unique_ptr<HarnessDriver> start_harness() {
        HarnessDriver::Options options;
        options.settings_file = world_.write_settings_file();
        options.data_dir = data_;
        return std::make_unique<HarnessDriver>(options);
    }

    // Starts the Java 21 install and polls its status until it ends.
    json install_java(HarnessDriver& harness) {
        EXPECT_TRUE(harness.invoke("nolt_java_start", {{"download", true}}));
        auto done = harness.poll("nolt_java_status", [](const json& s) {
            const std::string state = s["state"];
            return state == "ready" || state == "error" || state == "cancelled";
        }, 120s, 20ms);
        EXPECT_TRUE(done) << done.error();
        return done ? *done : json();
    }

    // After a finished install: the receipt and the one runtime folder it names.
    void expect_only_the_installed_runtime() {
        std::ifstream in(java_dir_ / "installed.json");
        const json receipt = json::parse(in, nullptr, false);
        ASSERT_TRUE(receipt.is_object());
        EXPECT_EQ(names_in(java_dir_), (std::vector<std::string>{"installed.json", receipt["folder"].get<std::string>()}));
    }

    FakeWorld world_;
    fs::path data_ = world_.folder() / "data";
    fs::path game_root_ = data_ / "dev.nolt.client" / "minecraft";
    fs::path java_dir_ = data_ / "dev.nolt.client" / "runtime" / "java-21";
};

TEST_F(LeftoversEndToEnd, GameFileTemporariesOfAKilledInstallGoWithTheNextInstall) {
    fakeworld::MojangSpec spec;
    spec.assets = 40;
    spec.client_jar_bytes = 400'000;
    MojangWorld mojang(spec);
    mojang.serve(world_);
    const auto& jar = mojang.file("versions/1.21.4/1.21.4.jar");
    world_.set_fault(jar.host, jar.url_path, Fault::of(Fault::Kind::stall));
    {
        auto harness = start_harness();
        ASSERT_TRUE(harness->invoke("nolt_queue_submit", {{"kind", "vanilla"}, {"version", "1.21.4"}}));
        // The stalled jar has its temporary file, with the first half in it.
        ASSERT_TRUE(wait_until([&] {
            for (const auto& e : entries_named(game_root_ / "versions/1.21.4", ".nolt-part-")) {
                std::error_code ec;
                if (fs::file_size(game_root_ / "versions/1.21.4" / e, ec) > 0) return true;
            }
            return false;
        }));
        harness->kill_now();
    }
    ASSERT_FALSE(entries_named(game_root_, ".nolt-part-").empty());
    // A look-alike that is not a name of the program's own is left alone.
    const fs::path foreign = game_root_ / "versions/1.21.4/notes.nolt-part-x";
    std::ofstream(foreign) << "mine";

    world_.clear_faults();
    world_.release_stalls();
    auto harness = start_harness();
    ASSERT_TRUE(harness->invoke("nolt_queue_submit", {{"kind", "vanilla"}, {"version", "1.21.4"}}));
    auto done = harness->poll("nolt_install_status", [](const json& s) {
        return s["state"] == "done" || s["state"] == "error" || s["state"] == "cancelled";
    }, 120s, 20ms);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ((*done)["state"], "done") << done->dump();
    EXPECT_EQ(entries_named(game_root_, ".nolt-part-"), (std::vector<std::string>{"versions/1.21.4/notes.nolt-part-x"}));
    EXPECT_EQ(harness->finish(), 0);
}

TEST_F(LeftoversEndToEnd, JavaStagingOfAKilledDownloadGoesWithTheNextInstall) {
    AdoptiumWorld adoptium(world_);
    adoptium.serve();
    world_.set_fault("objects.githubusercontent.com", adoptium.asset_path(21), Fault::of(Fault::Kind::stall));
    {
        auto harness = start_harness();
        ASSERT_TRUE(harness->invoke("nolt_java_start", {{"download", true}}));
        ASSERT_TRUE(wait_until([&] {
            for (const auto& e : entries_named(java_dir_, adoptium.release(21).package_name())) {
                std::error_code ec;
                if (e.starts_with("installing-") && fs::file_size(java_dir_ / e, ec) > 0) return true;
            }
            return false;
        }));
        harness->kill_now();
    }
    ASSERT_EQ(entries_named(java_dir_, "installing-").size(), 1u);

    world_.clear_faults();
    world_.release_stalls();
    auto harness = start_harness();
    const json status = install_java(*harness);
    EXPECT_EQ(status["state"], "ready") << status.dump();
    expect_only_the_installed_runtime();
    EXPECT_EQ(harness->finish(), 0);
}

TEST_F(LeftoversEndToEnd, JavaRuntimePlacedWithoutAReceiptGoesWithTheNextInstall) {
    AdoptiumWorld adoptium(world_);
    adoptium.serve();
    // The runtime is in place and its java -version test never ends: the
    // receipt is not written yet.
    adoptium.set_java_mode(fakeworld::FakeJavaMode::hang);
    {
        auto harness = start_harness();
        ASSERT_TRUE(harness->invoke("nolt_java_start", {{"download", true}}));
        ASSERT_TRUE(wait_until([&] { return fs::exists(adoptium.pid_file()); }));
        auto testing = harness->invoke("nolt_java_status");
        ASSERT_TRUE(testing);
        EXPECT_EQ((*testing)["state"], "testing");
        harness->kill_now();
    }
    {
        std::ifstream pids(adoptium.pid_file());
        for (pid_t pid; pids >> pid;) ::kill(pid, SIGKILL);
    }
    // The folder the killed run placed, and no receipt naming it.
    const auto placed = names_in(java_dir_);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(placed[0].starts_with("jdk-21.0.3+9-")) << placed[0];

    adoptium.set_java_mode(fakeworld::FakeJavaMode::normal);
    auto harness = start_harness();
    json status = install_java(*harness);
    EXPECT_EQ(status["state"], "ready") << status.dump();
    expect_only_the_installed_runtime();
    std::ifstream in(java_dir_ / "installed.json");
    const std::string installed = json::parse(in)["folder"];
    EXPECT_NE(installed, placed[0]);

    // A runtime folder the receipt names stays, and so does an older one the
    // install does not know to be unused; only newer unnamed ones go.
    const fs::path older = java_dir_ / "jdk-21.0.3+9-1000-1";
    fs::create_directories(older / "bin");
    status = install_java(*harness);
    EXPECT_EQ(status["state"], "ready") << status.dump();
    EXPECT_TRUE(fs::exists(java_dir_ / installed / "bin"));
    EXPECT_TRUE(fs::exists(older));
    EXPECT_EQ(harness->finish(), 0);
}

}  // namespace
}  // namespace nolt::e2e
