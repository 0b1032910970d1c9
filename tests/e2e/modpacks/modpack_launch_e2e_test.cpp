// An instance made from the test modpack launches through the fake runtime's
// scripted java: the game files and Fabric come through the queue, the pack
// through the pack install, and the launch's loader check holds the instance
// to the Fabric loader its pack names.
#include "e2e/launch/launch_scene.hpp"
#include "fakeworld/loader_services.hpp"
#include "fakeworld/modpack_world.hpp"
#include "fakeworld/modrinth_world.hpp"
#include "fakeworld/test_modpack.hpp"

#include <gtest/gtest.h>

namespace nolt::e2e {
namespace {

namespace fs = std::filesystem;
using fakeworld::LoaderService;
using fakeworld::LoaderServices;
using json = nlohmann::json;

constexpr const char* kLoader = "0.16.9";

class PackLaunchEndToEnd : public LaunchScene {
protected:
    void SetUp() override {
        LaunchScene::SetUp();
        release_ = LoaderServices::typical_release(LoaderService::fabric, mojang_.spec().version, kLoader);
        loaders_.serve_stable_list(LoaderService::fabric, mojang_.spec().version, kLoader);
        loaders_.serve_release(release_);
    }

    // Plans and installs a published pack as the instance `id`.
    json install_pack(const fakeworld::TestModpack& pack, const std::string& id) {
        const std::string project = pack.published.project_id;
        const std::string version = pack.published.version_id;
        const json plan = ok("nolt_pack_plan", {{"projectId", project}, {"versionId", version}});
        return ok("nolt_pack_install", {{"projectId", project}, {"versionId", version}, {"archiveSha", plan["archiveSha"]},
                                        {"id", id}, {"name", "Pack " + id}, {"ram", 3}});
    }

    fakeworld::ModrinthWorld modrinth_{world_};
    fakeworld::ModpackWorld packs_{modrinth_};
    LoaderServices loaders_{world_};
    fakeworld::FakeLoaderRelease release_;
};

TEST_F(PackLaunchEndToEnd, ThePackInstanceRunsWithThePacksFabricLoader) {
    REQUIRE_KEYRING();
    const auto pack = fakeworld::publish_test_modpack(
        modrinth_, packs_, {.game = mojang_.spec().version, .fabric_loader = kLoader});
    const auto other = fakeworld::publish_test_modpack(
        modrinth_, packs_,
        {.project_id = "PACKPRJ2", .version_id = "PACKVER2", .name = "Other Loader", .game = mojang_.spec().version,
         .fabric_loader = "0.16.14"});
    install_game("game-fabric");
    install_java("");
    sign_in();
    const json installed = install_pack(pack, "from-pack");
    EXPECT_EQ(installed["profile"], json({{"id", "from-pack"}, {"name", "Pack from-pack"}, {"version", mojang_.spec().version},
                                          {"loader", "Fabric"}, {"ram", 3}}));
    EXPECT_EQ(installed["fabricVersion"], kLoader);

    ASSERT_EQ(ok("nolt_game_launch", {{"id", "from-pack"}, {"allowMods", true}})["state"], "running");
    const auto game = recorded("from-pack");
    EXPECT_EQ(game.classpath_check, "ok");
    EXPECT_EQ(game.value_after("--gameDir"), instance_folder("from-pack").string());
    EXPECT_EQ(game.value_after("-cp").value_or("").find(
                  (game_root() / "fabric" / mojang_.spec().version / kLoader / "libraries").string()),
              0u)
        << "the pack's loader comes first on the class path";
    EXPECT_EQ(std::find(game.arguments.begin(), game.arguments.end(), "-Xmx3G") != game.arguments.end(), true);
    EXPECT_EQ(wait_for_game_end()["state"], "exited");
    for (const auto& [path, bytes] : pack.written) EXPECT_EQ(testing::read_file(instance_folder("from-pack") / path), bytes);

    // A pack pinned to another loader than the one installed does not start.
    install_pack(other, "other-pack");
    EXPECT_EQ(err("nolt_game_launch", {{"id", "other-pack"}, {"allowMods", true}}), "Paczka wymaga innej wersji Fabric.");
    EXPECT_FALSE(fakeworld::read_recorded_game(instance_folder("other-pack")));
}

}  // namespace
}  // namespace nolt::e2e
