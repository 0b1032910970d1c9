// Resource and shader packs and the modpack plan end to end: the harness runs
// the real core against the fake Modrinth API and CDN; the test prepares an
// instance on disk and drives the core by commands only.
#include "e2e/harness_driver.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/modpack_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "instance_store/store.hpp"
#include "support/real_fixtures.hpp"

#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>

namespace nolt::e2e {
namespace {

using fakeworld::ArchiveEntry;
using fakeworld::ModrinthWorld;
using Json = nlohmann::json;

// Sets the name and content and leaves the other fields of the entry at their defaults.
ArchiveEntry entry(std::string name, std::string data) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// Publishes packs in the fake Modrinth, runs the resource and modpack commands through the harness
// and checks the answers, the instance folder and the number of CDN downloads. Its one instance,
// "van", has no mod loader, which is enough for resource and shader packs; the modpack tests plan
// without naming an instance.
class PacksEndToEnd : public ::testing::Test {
protected:
    PacksEndToEnd()
        : modrinth_(world_),
          packs_(modrinth_),
          data_dir_(world_.folder() / "data"),
          harness_({.settings_file = world_.write_settings_file(), .data_dir = data_dir_}) {
        // A constructor cannot use ASSERT, so a failed store is recorded here and the test body
        // still runs.
        const auto stored = instance_store::store_instance(game_root(), {"van", "Instance van", "1.21.1", "Vanilla", 4});
        EXPECT_TRUE(stored) << stored.error();
    }

    std::filesystem::path game_root() const { return data_dir_ / "dev.nolt.client" / "minecraft"; }
    std::filesystem::path instance() const { return game_root() / "instances" / "van"; }

    // The arguments default to an empty object for commands that take none, such as the progress
    // query. On an unexpected error the result is null and the test continues.
    Json ok(const std::string& command, const Json& args = Json::object()) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("ok")) << command << " " << args.dump() << ": " << answer.dump();
        return answer.value("ok", Json());
    }
    std::string err(const std::string& command, const Json& args) {
        Json answer = harness_.call(command, args);
        EXPECT_TRUE(answer.contains("err")) << command << ": " << answer.dump();
        return answer.value("err", std::string());
    }

    // Registers the project and one version of it for 1.21.1. Resource packs and shaders both use
    // the loader name "minecraft" here and differ only in type.
    void publish_resource(const std::string& project, const std::string& version, const std::string& type,
                          const std::string& filename, const std::string& bytes) {
        modrinth_.put_project(ModrinthWorld::project(project, type, {"minecraft"}, {"1.21.1"}));
        modrinth_.put_version(modrinth_.version(project, version, filename, {"minecraft"}, {"1.21.1"},
                                                "2024-06-01T00:00:00Z", bytes));
    }
    // Counts requests for one exact path, so the downloads of two packs in the same test do not
    // mix.
    std::size_t cdn_requests(const std::string& path) const { return world_.count_requests(modrinth_.cdn_host(), path); }

    // packs_ is built on modrinth_, and modrinth_ on world_, so this order has to stay. harness_
    // comes last because it needs the settings file and the data folder.
    fakeworld::FakeWorld world_;
    ModrinthWorld modrinth_;
    fakeworld::ModpackWorld packs_;
    std::filesystem::path data_dir_;
    HarnessDriver harness_;
};

// Reads in binary mode so that archives compare byte for byte. A missing file gives an empty
// string, which fails against any expected archive.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PacksEndToEnd, AResourcePackAndAShaderPackGoInAndAreReusedTheSecondTime) {
    const std::string resource = fakeworld::make_zip({entry("pack.mcmeta", R"({"pack":{"pack_format":34}})"),
                                                      entry("assets/minecraft/lang/pl_pl.json", "{}")});
    // The archive has an explicit entry for the shaders/ folder besides the file in it, so folder
    // entries must be accepted too.
    const std::string shader = fakeworld::make_zip({entry("shaders/", ""), entry("shaders/composite.fsh", "void main(){}")});
    publish_resource("RPACK001", "RVERS001", "resourcepack", "Faithful-32x.zip", resource);
    publish_resource("SHADE001", "SVERS001", "shader", "shader.zip", shader);

    const Json args = {{"instance", "van"}, {"kind", "resourcepack"}, {"projectId", "RPACK001"},
                       {"versionId", "RVERS001"}, {"confirmed", true}};
    const Json first = ok("nolt_resource_install", args);
    EXPECT_EQ(first, Json({{"filename", "Faithful-32x.zip"}, {"version", "1.0.RVERS001"}, {"bytes", resource.size()},
                           {"reused", false}, {"required", 0}}));
    EXPECT_EQ(file_bytes(instance() / "resourcepacks" / "Faithful-32x.zip"), resource);
    // The second install must recognise the file already in place. The count of 1 after both calls
    // shows that the reuse did not download it again.
    const Json second = ok("nolt_resource_install", args);
    EXPECT_EQ(second["reused"], true);
    EXPECT_EQ(second["filename"], first["filename"]);
    EXPECT_EQ(second["bytes"], first["bytes"]);
    EXPECT_EQ(cdn_requests("/data/RPACK001/versions/RVERS001/Faithful-32x.zip"), 1u);

    // The copy keeps the instance and the confirmation, so only the kind and the two ids change.
    Json shader_args = args;
    shader_args["kind"] = "shader";
    shader_args["projectId"] = "SHADE001";
    shader_args["versionId"] = "SVERS001";
    EXPECT_EQ(ok("nolt_resource_install", shader_args)["reused"], false);
    EXPECT_EQ(ok("nolt_resource_install", shader_args)["reused"], true);
    EXPECT_EQ(file_bytes(instance() / "shaderpacks" / "shader.zip"), shader);
    EXPECT_EQ(cdn_requests("/data/SHADE001/versions/SVERS001/shader.zip"), 1u);

    // The instance listing shows them.
    const Json info = ok("nolt_instance_info", {{"id", "van"}});
    // Searching the dumped text checks that the names are listed without tying the test to their
    // place in the answer.
    EXPECT_NE(info.dump().find("Faithful-32x.zip"), std::string::npos) << info.dump();
    EXPECT_NE(info.dump().find("shader.zip"), std::string::npos) << info.dump();

    // Both shader installs have succeeded by now, yet without the confirmation the command is
    // still refused.
    shader_args["confirmed"] = false;
    EXPECT_EQ(err("nolt_resource_install", shader_args), "Potwierdź pobranie zasobów.");
}

TEST_F(PacksEndToEnd, APlanOfTheTestModpackAnswersItsPublicFields) {
    // Covers the ways a file can be marked for the client. Lithium carries no marking and still
    // counts as required, giving 2 with Sodium; the optional zoom and the unsupported server file
    // are each counted as skipped.
    const Json files = Json::array({packs_.index_file("mods/sodium.jar", "sodium bytes"),
                                    packs_.index_file("mods/lithium.jar", "lithium bytes", std::nullopt),
                                    packs_.index_file("mods/zoom.jar", "zoom", "optional"),
                                    packs_.index_file("mods/server.jar", "server", "unsupported")});
    // Both override folders contain config/sodium.json. They merge into one target path where the
    // client version wins, so three entries give two overrides.
    const std::string archive = fakeworld::make_mrpack(
        fakeworld::mrpack_index(files, "1.21.1", "0.16.14", "Paczka testowa"),
        {entry("overrides/options.txt", "fov:0.5\n"), entry("overrides/config/sodium.json", "{\"a\":1}"),
         entry("client-overrides/config/sodium.json", "{\"a\":2}")});
    const auto published = packs_.publish("PACK1234", "VERS1234", archive);

    const Json plan = ok("nolt_pack_plan", {{"projectId", "PACK1234"}, {"versionId", "VERS1234"}});
    // Fixes the whole set of public fields: the eleven checked below and no others.
    EXPECT_EQ(plan.size(), 11u) << plan.dump();
    EXPECT_EQ(plan["name"], "Paczka testowa");
    EXPECT_EQ(plan["game"], "1.21.1");
    EXPECT_EQ(plan["fabricVersion"], "0.16.14");
    EXPECT_EQ(plan["archiveSha"], published.archive_sha);
    EXPECT_EQ(plan["required"], 2);
    EXPECT_EQ(plan["overrides"], 2);
    EXPECT_EQ(plan["skippedOptional"], 1);
    EXPECT_EQ(plan["skippedServer"], 1);
    // 12 + 13 = 25 bytes; skipped files add nothing.
    EXPECT_EQ(plan["downloadBytes"], std::string("sodium byteslithium bytes").size());
    // 8 bytes of options and 7 of the client's JSON make 15; adding the replaced JSON as well
    // would give 22.
    EXPECT_EQ(plan["overrideBytes"], std::string("fov:0.5\n{\"a\":2}").size());
    // The list joins required files and overrides, with the override folder removed from the
    // paths, in alphabetical order.
    EXPECT_EQ(plan["files"], Json::array({"config/sodium.json", "mods/lithium.jar", "mods/sodium.jar", "options.txt"}));
    // Planning writes nothing and touches no progress.
    EXPECT_FALSE(std::filesystem::exists(game_root() / "instances" / "pack"));
    EXPECT_EQ(ok("nolt_pack_progress"),
              Json({{"state", ""}, {"done", 0}, {"total", 0}, {"verifiedBytes", 0}, {"message", ""}}));

    EXPECT_EQ(err("nolt_pack_plan", {{"projectId", "PACK1234"}, {"versionId", "bad"}}),
              "Nieprawidłowy projekt lub wydanie paczki.");
}

TEST_F(PacksEndToEnd, TheRealPackIndexPlansFromAGeneratedArchive) {
    NOLT_REAL_FIXTURES_OR_SKIP(folder, "modrinth", "modrinth.index.128mbpack.json");
    // The archive is made from the index text alone, so there are no overrides and the 8 planned
    // files are exactly the 8 required ones.
    const std::string archive = fakeworld::make_mrpack_text(file_bytes(folder / "modrinth.index.128mbpack.json"));
    const auto published = packs_.publish("REALPACK", "REALVERS", archive, "1.20.2", "128mbpack.mrpack");
    const Json plan = ok("nolt_pack_plan", {{"projectId", "REALPACK"}, {"versionId", "REALVERS"}});
    EXPECT_EQ(plan["game"], "1.20.2");
    EXPECT_EQ(plan["fabricVersion"], "0.14.24");
    EXPECT_EQ(plan["archiveSha"], published.archive_sha);
    EXPECT_EQ(plan["required"], 8);
    EXPECT_EQ(plan["overrides"], 0);
    EXPECT_EQ(plan["files"].size(), 8u);
    EXPECT_EQ(plan["downloadBytes"], 5013755);
}

TEST_F(PacksEndToEnd, ACancelDuringAPlanWithNoInstallRunningChangesNothing) {
    const std::string archive = fakeworld::make_mrpack(fakeworld::mrpack_index(), {entry("overrides/options.txt", "x")});
    packs_.publish("PACK1234", "VERS1234", archive);
    const std::string path = "/data/PACK1234/versions/VERS1234/pack.mrpack";
    // The stall keeps the archive download open, so that the cancel arrives while the plan is
    // still being made.
    world_.set_fault(modrinth_.cdn_host(), path, fakeworld::Fault::of(fakeworld::Fault::Kind::stall));
    // The call blocks until the plan is answered, so it runs on its own thread while this one
    // polls and cancels. It uses call() instead of ok() because either outcome is accepted below.
    auto plan = std::async(std::launch::async, [&] {
        return harness_.call("nolt_pack_plan", {{"projectId", "PACK1234"}, {"versionId", "VERS1234"}});
    });
    // Wait until the archive download has begun, then cancel.
    ASSERT_TRUE(harness_.poll("nolt_pack_progress", [&](const Json&) { return cdn_requests(path) > 0; }));
    // With no install running, the cancel succeeds with null and leaves the progress state empty.
    EXPECT_EQ(ok("nolt_pack_cancel"), Json());
    EXPECT_EQ(ok("nolt_pack_progress")["state"], "");
    // The fault is cleared before the stalled request is released, so the later plan does not
    // stall in turn. Without the release, waiting for the first plan could block.
    world_.clear_faults();
    world_.release_stalls();
    // The stalled download fails on its own; a plan asked for now goes through.
    const Json stalled = plan.get();
    EXPECT_TRUE(stalled.contains("err") || stalled.contains("ok")) << stalled.dump();
    // A complete second plan shows that the earlier cancel was not remembered and applied to it.
    const Json again = ok("nolt_pack_plan", {{"projectId", "PACK1234"}, {"versionId", "VERS1234"}});
    EXPECT_EQ(again["overrides"], 1);
}

}  // namespace
}  // namespace nolt::e2e
