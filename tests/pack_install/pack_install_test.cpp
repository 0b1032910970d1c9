/*
 * Installs a small published pack through the fake services and checks the folder it leaves, the
 * progress it reports and the message of each refusal. The fixture publishes the pack, and
 * request() makes matching instance data that a test then alters in one respect. After a failure
 * the tests look at the instances folder as a whole, so a leftover staging folder would show up as
 * well. The last tests call the file writer and the capped reader directly, on a temporary folder.
 */
#include "pack_install/pack_install.hpp"

#include "core/digest.hpp"
#include "core/modrinth_client.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/modpack_world.hpp"
#include "fakeworld/test_modpack.hpp"
#include "instance_store/store.hpp"
#include "core/plain_files.hpp"
#include "pack_install/pack_progress.hpp"
#include "pack_install/staging.hpp"
#include "support/temp_folder.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nolt::pack_install {
namespace {

namespace fs = std::filesystem;
using fakeworld::Fault;

class PackInstall : public ::testing::Test {
protected:
    // The install progress outlives a single test, so it is reset here and again in the
    // destructor. The transport is pointed at the fake world before a test can start an install.
    PackInstall() : game_root_(world_.folder() / "minecraft") {
        world_.use_for_transport();
        reset_pack_progress_for_tests();
        pack_ = fakeworld::publish_test_modpack(modrinth_, packs_);
    }
    ~PackInstall() override { reset_pack_progress_for_tests(); }

    // The SHA comes from the published pack, so the request matches the plan unless a test changes
    // it. The spaces around the name are there to be trimmed, and the 6 is the RAM.
    NewPackInstance request(std::string id = "new-pack") const {
        return {fakeworld::kTestPackProject, fakeworld::kTestPackVersion, pack_.published.archive_sha, std::move(id),
                "  Test Pack  ", 6};
    }
    fs::path instances() const { return game_root_ / "instances"; }
    // The names in the instances folder, sorted, or "" when it is absent.
    std::string instance_folders() const {
        if (!fs::exists(instances())) return "";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(instances())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
        return out;
    }

    // The order matters: each world is built on the one above it, and `game_root_` takes its
    // folder from `world_` in the constructor.
    fakeworld::FakeWorld world_;
    fakeworld::ModrinthWorld modrinth_{world_};
    fakeworld::ModpackWorld packs_{modrinth_};
    fakeworld::TestModpack pack_;
    fs::path game_root_;
};

TEST_F(PackInstall, BuildsTheNewInstanceWholeAndMovesItIntoPlace) {
    const auto installed = install_modpack(game_root_, request());
    ASSERT_TRUE(installed) << installed.error();
    // Compared as text, so the order of the keys is fixed too. The name has lost the spaces that
    // request() put around it.
    EXPECT_EQ(pack_install_result_json(*installed).dump(),
              R"({"profile":{"id":"new-pack","name":"Test Pack","version":"1.21.1","loader":"Fabric","ram":6},)"
              R"("fabricVersion":"0.16.14","files":5})");
    const fs::path folder = instances() / "new-pack";
    for (const auto& [path, bytes] : pack_.written) EXPECT_EQ(testing::read_file(folder / path), bytes) << path;
    EXPECT_FALSE(fs::exists(folder / "mods" / "optional.jar"));
    EXPECT_FALSE(fs::exists(folder / "mods" / "server-only.jar"));
    for (const char* sub : {"mods", "resourcepacks", "shaderpacks", "saves", "logs", "config", "screenshots"})
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
    EXPECT_EQ(testing::read_file(folder / "instance.json"),
              "{\n  \"id\": \"new-pack\",\n  \"name\": \"Test Pack\",\n  \"version\": \"1.21.1\",\n"
              "  \"loader\": \"Fabric\",\n  \"ram\": 6\n}");
    // `required` counts the 3 index downloads alone, while the 5 files of the result and of the
    // progress take in the overrides too.
    EXPECT_EQ(testing::read_file(folder / "nolt-pack.json"),
              "{\n  \"archiveSha\": \"" + pack_.published.archive_sha +
                  "\",\n  \"fabricVersion\": \"0.16.14\",\n  \"projectId\": \"PACKPRJ1\",\n"
                  "  \"required\": 3,\n  \"versionId\": \"PACKVER1\"\n}");
    // The instance store reads it as any other instance.
    const auto profile = instance_store::read_instance_profile(game_root_, "new-pack");
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(profile->name, "Test Pack");
    EXPECT_EQ(instance_folders(), "new-pack");

    const auto progress = pack_progress_snapshot();
    EXPECT_EQ(progress.state, "done");
    EXPECT_EQ(progress.message, "Pliki paczki przygotowane.");
    EXPECT_EQ(progress.done, 5u);
    EXPECT_EQ(progress.total, 5u);
    EXPECT_EQ(progress.verified_bytes, pack_.download_bytes);
}

TEST_F(PackInstall, RefusesBadNewInstanceDataWithTheProgressInError) {
    const auto with = [&](auto change) {
        NewPackInstance r = request();
        change(r);
        return r;
    };
    // Each case breaks one rule of a request that is otherwise good. The numbers sit just past the
    // limits: RAM 0 and 17, an id of 65 bytes, a name of 49 characters, a SHA of 127 digits. The
    // 128 letters 'g' have the right length but are not hex, and "con" is a reserved device name
    // on Windows.
    const NewPackInstance cases[] = {
        with([](NewPackInstance& r) { r.ram = 0; }),
        with([](NewPackInstance& r) { r.ram = 17; }),
        with([](NewPackInstance& r) { r.id = "pack-stage-1-2"; }),
        with([](NewPackInstance& r) { r.id = "with_underscore"; }),
        with([](NewPackInstance& r) { r.id = std::string(65, 'a'); }),
        with([](NewPackInstance& r) { r.id = "con"; }),
        with([](NewPackInstance& r) { r.id = ""; }),
        with([](NewPackInstance& r) { r.name = "   "; }),
        with([](NewPackInstance& r) { r.name = std::string(49, 'n'); }),
        with([](NewPackInstance& r) { r.name = "tab\there"; }),
        with([](NewPackInstance& r) { r.archive_sha = std::string(127, 'a'); }),
        with([](NewPackInstance& r) { r.archive_sha = std::string(128, 'g'); }),
    };
    for (const auto& bad : cases) {
        const auto installed = install_modpack(game_root_, bad);
        ASSERT_FALSE(installed) << bad.id << " " << bad.name;
        EXPECT_EQ(installed.error(), kBadNewInstanceMessage) << bad.id << " " << bad.name << " " << int(bad.ram);
        EXPECT_EQ(pack_progress_snapshot().state, "error");
    }
    // 48 characters of two bytes each, and an id of 64 bytes, pass.
    std::string name48;
    // The name takes 96 bytes, so a limit counted in bytes would refuse it.
    for (int i = 0; i < 48; ++i) name48 += "ż";
    EXPECT_TRUE(check_new_pack_instance(with([&](NewPackInstance& r) {
        r.name = name48;
        r.id = std::string(64, 'a');
    })));
    EXPECT_EQ(instance_folders(), "");
    // The data is checked before the repository is asked for the project.
    EXPECT_EQ(world_.count_requests(modrinth_.api_host(), "/v2/project/PACKPRJ1"), 0u);
}

TEST_F(PackInstall, AnUpperCaseArchiveShaNeverMatchesThePlan) {
    NewPackInstance upper = request();
    // The message below is that of a changed archive, not of bad data: upper-case hex passes the
    // form check, and then the exact comparison with the plan's SHA fails. The cast to unsigned
    // char is needed because toupper is undefined for negative values.
    for (auto& c : upper.archive_sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(install_modpack(game_root_, upper).error(), kArchiveChangedMessage);
    EXPECT_EQ(instance_folders(), "");
}

TEST_F(PackInstall, EveryDownloadFaultEndsWithNothingLeft) {
    const std::string beta = pack_.download_paths[1];
    const std::uint64_t beta_size = pack_.written[1].second.size();
    struct Case {
        Fault fault;
        std::string message;
    };
    // The two chunked cases carry no length to check in advance. One byte too many is caught by
    // the cap while reading; one byte too few stays under the cap and is caught only by the final
    // size and sum check. With a length header, the excess is refused as a wrong response size.
    const Case cases[] = {
        {Fault::answer_status(404), "CDN zwrócił HTTP 404."},
        {Fault::redirect_to("https://cdn.modrinth.com/elsewhere"), "CDN zwrócił HTTP 302."},
        {Fault::of(Fault::Kind::wrong_bytes), "Nie zgadza się suma lub rozmiar pliku mods/beta.jar."},
        {Fault::of(Fault::Kind::over_cap_with_length, beta_size + 1), "Rozmiar odpowiedzi CDN jest niezgodny."},
        {Fault::of(Fault::Kind::over_cap_chunked, beta_size + 1), "Plik większy niż deklaracja paczki."},
        {Fault::of(Fault::Kind::over_cap_chunked, beta_size - 1), "Nie zgadza się suma lub rozmiar pliku mods/beta.jar."},
    };
    for (const auto& c : cases) {
        // Drops the fault of the round before. The same id can be used every time because a failed
        // install leaves no folder behind.
        world_.clear_faults();
        world_.set_fault(modrinth_.cdn_host(), beta, c.fault);
        const auto installed = install_modpack(game_root_, request());
        ASSERT_FALSE(installed) << c.message;
        EXPECT_EQ(installed.error(), c.message);
        EXPECT_EQ(instance_folders(), "") << c.message;
        const auto progress = pack_progress_snapshot();
        EXPECT_EQ(progress.state, "error");
        // The fault hits the second download, so the first file stays counted.
        EXPECT_EQ(progress.done, 1u);
    }
}

TEST_F(PackInstall, ATargetThatAppearsDuringTheDownloadsStopsTheInstall) {
    EXPECT_TRUE(ensure_plain_directory(instances() / "taken"));
    EXPECT_EQ(install_modpack(game_root_, request("taken")).error(), kTargetInstanceExistsMessage);
    EXPECT_EQ(instance_folders(), "taken");

    // The last download makes an empty folder of the instance's name.
    const fs::path target = instances() / "late";
    const std::string bytes = pack_.written[2].second;
    // The real bytes are served, so the download verifies and only the new folder can stop the
    // install. The handler owns copies of both values because `world_` keeps it after this test's
    // locals are gone.
    world_.route(modrinth_.cdn_host(), "GET", pack_.download_paths[2],
                 [target, bytes](const httplib::Request&, httplib::Response& res) {
                     fs::create_directories(target);
                     res.set_content(bytes, "application/zip");
                 });
    EXPECT_EQ(install_modpack(game_root_, request("late")).error(), kTargetInstanceExistsMessage);
    EXPECT_EQ(instance_folders(), "late taken");
    // Nothing was moved or merged into the folder that got there first.
    EXPECT_TRUE(fs::is_empty(target));
}

TEST(PackFileWrite, WritesNewFilesOnlyAtAcceptedPlainPaths) {
    testing::TempFolder staging;
    ASSERT_TRUE(write_pack_file(staging.path(), "config/sub/deep/a.toml", "a = 1"));
    EXPECT_EQ(testing::read_file(staging / "config/sub/deep/a.toml"), "a = 1");
    ASSERT_TRUE(write_pack_file(staging.path(), "options.txt", ""));
    EXPECT_TRUE(fs::is_regular_file(staging / "options.txt"));

    // A second write to the same path is refused and the first content stays.
    EXPECT_EQ(write_pack_file(staging.path(), "config/sub/deep/a.toml", "again").error(), kPackTargetExistsMessage);
    EXPECT_EQ(testing::read_file(staging / "config/sub/deep/a.toml"), "a = 1");
    for (const char* refused : {"kubejs/startup.js", "../escape.txt", "config/../x.txt", "mods/sub/a.jar", "/abs.txt"})
        EXPECT_EQ(write_pack_file(staging.path(), refused, "x").error(), kPathRefusedMessage) << refused;

    // A folder or a link on the way, or at the file itself, is refused.
    const fs::path outside = staging.write("outside/keep.txt", "keep").parent_path();
    fs::create_directory_symlink(outside, staging / "config" / "linked");
    EXPECT_EQ(write_pack_file(staging.path(), "config/linked/keep.txt", "x").error(), kNotPlainDirectoryMessage);
    // A folder where the file should go has its own message, unlike a link among the parent
    // folders.
    fs::create_directories(staging / "config" / "folder.toml");
    EXPECT_EQ(write_pack_file(staging.path(), "config/folder.toml", "x").error(), kSpecialEntryMessage);
    EXPECT_EQ(testing::read_file(outside / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside / "x"));
}

TEST(PackFileWrite, ReadsAnOpenFileUpToItsCap) {
    testing::TempFolder scratch;
    const fs::path file = scratch.write("f.bin", std::string(70'000, 'x'));
    // The cap is inclusive: 70,000 bytes pass a cap of 70,000 and fail one of 69,999.
    for (const auto& [cap, ok] : std::vector<std::pair<std::uint64_t, bool>>{{70'000, true}, {69'999, false}, {1, false}}) {
        // Opened anew for each cap, so that every read starts at the first byte.
        auto opened = platform::open_regular_file(nullptr, file);
        ASSERT_TRUE(opened);
        const auto read = read_open_file_capped(*opened, cap);
        EXPECT_EQ(read.has_value(), ok) << cap;
        if (read) EXPECT_EQ(read->size(), 70'000u);
        else EXPECT_EQ(read.error(), kEntryOverCapMessage);
    }
}

}  // namespace
}  // namespace nolt::pack_install
