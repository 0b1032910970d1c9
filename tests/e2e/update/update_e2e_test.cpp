// The self-update end to end through nolt-harness against the fake release
// channel. The harness is copied into an installed-copy layout (the launcher's
// name with the uninstaller beside it) in a temporary folder, so the install
// really starts the staged stub installer, which records its arguments and
// working folder.
#include "e2e/harness_driver.hpp"
#include "fakeworld/fake_world.hpp"
#include "fakeworld/release_channel_world.hpp"
#include "support/temp_folder.hpp"
#include "support/wait_until.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace nolt::e2e {
namespace {

using fakeworld::ChannelManifest;
using fakeworld::ReleaseChannelWorld;
using nlohmann::json;

// The marker once the stub has written it (it renames a finished file into
// place), or nothing when `within` passes first.
std::optional<std::string> wait_for_marker(const std::filesystem::path& marker, std::chrono::milliseconds within) {
    // Polls for the file until it appears or the time runs out. Reading it in one go is enough,
    // because a marker that exists is already complete.
    if (!nolt::testing::wait_until([&] { return std::filesystem::exists(marker); }, within)) return std::nullopt;
    return testing::read_file(marker);
}

// The test framework builds a new fixture for each test, so every test has its own fake world, its
// own installed copy and a run count that starts at 0.
class UpdateEndToEnd : public ::testing::Test {
protected:
    // Lays out the copy that counts as installed: the launcher under its exact name, with the
    // uninstaller next to it. The folder name holds a space, so starting programs from it and
    // passing it as a working folder are tried with one too.
    UpdateEndToEnd() : channel_(world_) {
        installed_ = world_.folder() / "installed copy";
        std::filesystem::create_directories(installed_);
        std::filesystem::copy_file(HarnessDriver::default_harness(), installed_ / "nolt-launcher");
        // An empty file is enough here, as the tests need the uninstaller to be present and don't
        // run it.
        testing::write_file(installed_ / "uninstall", "");
    }

    // Each start gets a data folder of its own, data-1 for the first and data-2 for the next, so a
    // package staged by one harness isn't found in the folder of a later one. The settings are
    // written again each time from what the channel currently gives.
    std::unique_ptr<HarnessDriver> start(const std::filesystem::path& program) {
        const auto data = world_.folder() / ("data-" + std::to_string(++runs_));
        const auto settings = world_.write_settings_file(channel_.settings_members());
        return std::make_unique<HarnessDriver>(HarnessDriver::Options{program, settings, data});
    }
    std::unique_ptr<HarnessDriver> start_installed() { return start(installed_ / "nolt-launcher"); }

    // The version and hash a page hands back after a check. Stage and install take the same pair,
    // which lets install notice that the page means a different package than the staged one.
    static json package_args(const ChannelManifest& m) { return {{"version", m.version}, {"sha256", m.sha256}}; }

    // Must stay declared above the channel, which is built from it: members are constructed in
    // this order and destroyed in reverse.
    fakeworld::FakeWorld world_;
    ReleaseChannelWorld channel_;
    std::filesystem::path installed_;
    int runs_ = 0;
};

// Walks the whole path in one session. The order matters: install accepts only what this session
// staged, and the refusals at the end need an install that has already succeeded.
TEST_F(UpdateEndToEnd, CheckStageVerifyAndInstallFromAnInstalledCopy) {
    const std::string package = channel_.stub_package();
    const ChannelManifest m = channel_.publish(channel_.manifest_for(package), package);
    auto harness = start_installed();

    // The running version is 1.0.0 and the published one 1.0.1, so the check that follows has
    // something newer to offer.
    EXPECT_EQ(harness->call("nolt_update_configuration"), (json{{"ok", {{"state", "configured"}, {"current", "1.0.0"}}}}));
    EXPECT_EQ(harness->call("nolt_update_check"),
              (json{{"ok", {{"state", "available"}, {"current", "1.0.0"}, {"version", "1.0.1"}, {"bytes", m.bytes},
                            {"sha256", m.sha256}, {"expiresAt", m.expires_at}}}}));

    const json staged = harness->call("nolt_update_stage", package_args(m));
    ASSERT_TRUE(staged.contains("ok")) << staged.dump();
    EXPECT_EQ(staged["ok"]["archive"], "NOLT-Client-1.0.1-x64-setup.exe");
    const std::filesystem::path folder = staged["ok"]["folder"].get<std::string>();
    // This is the first start in the fixture, hence data-1. The package must land under the
    // harness's own data folder, not beside the program.
    EXPECT_EQ(folder.parent_path(), world_.folder() / "data-1" / "dev.nolt.client" / "verified-releases");
    // Verifying answers exactly what staging answered, so the same archive and folder are found
    // again.
    EXPECT_EQ(harness->call("nolt_update_verify_staged"), (json{{"ok", staged["ok"]}}));

    // Looked at before the install call, to show that staging and verifying alone don't start the
    // installer.
    EXPECT_FALSE(std::filesystem::exists(channel_.marker()));
    EXPECT_EQ(harness->call("nolt_update_install", package_args(m)), (json{{"ok", nullptr}}));
    // The stub runs as a separate process, so its marker may appear only after the call has
    // answered. Twenty seconds is an upper limit; the wait ends as soon as the file is there.
    const auto marker = wait_for_marker(channel_.marker(), std::chrono::seconds(20));
    ASSERT_TRUE(marker) << "the installer did not start";
    // One argument per line in the order passed, then the working folder, which must be the
    // installed copy's folder with its space intact.
    EXPECT_EQ(*marker, "/P\n/UPDATE\n/R\npwd=" + installed_.string() + "\n");

    // The queue stays held for the rest of the session.
    EXPECT_EQ(harness->call("nolt_update_install", package_args(m)),
              (json{{"err", "Poczekaj na zakończenie kolejki pobierania."}}));
    // A download is refused as well, with a different text from the second install: the two
    // commands report the held queue in their own words.
    EXPECT_EQ(harness->call("nolt_queue_submit", {{"kind", "vanilla"}, {"version", "1.21.1"}}),
              (json{{"err", "Poczekaj na zakończenie kontroli instancji."}}));
    EXPECT_EQ(harness->call("nolt_update_self_test"), (json{{"ok", {{"passed", 6}, {"total", 6}}}}));
    EXPECT_EQ(harness->finish(), 0);
}

// Goes through the ways an install is refused and then installs for real in the same session,
// which could not work if a refusal had left something locked.
TEST_F(UpdateEndToEnd, AFailedInstallLetsTheQueueAndTheFlagGo) {
    const std::string package = channel_.stub_package();
    const ChannelManifest m = channel_.publish(channel_.manifest_for(package), package);

    // A portable copy, and a copy whose name differs only in letter case.
    std::filesystem::copy_file(installed_ / "nolt-launcher", installed_ / "NOLT-launcher");
    // The first program runs from where it was built; the second has the uninstaller beside it but
    // the wrong letter case in its name. Both can stage, so the installed-copy rule is applied at
    // install and compares the name exactly.
    for (const auto& program : {HarnessDriver::default_harness(), installed_ / "NOLT-launcher"}) {
        auto portable = start(program);
        ASSERT_TRUE(portable->call("nolt_update_stage", package_args(m)).contains("ok"));
        EXPECT_EQ(portable->call("nolt_update_install", package_args(m)),
                  (json{{"err", "Aktualizacja jest dostępna w zainstalowanym NOLT."}}))
            << program;
        portable->finish();
    }

    // A new session with a new data folder: the packages staged by the two copies above don't
    // count, so the first install is refused until this one stages its own.
    auto harness = start_installed();
    EXPECT_EQ(harness->call("nolt_update_install", package_args(m)), (json{{"err", "Brak paczki pobranej w tej sesji."}}));
    ASSERT_TRUE(harness->call("nolt_update_stage", package_args(m)).contains("ok"));
    json other = package_args(m);
    // Has the length of a SHA-256 in hex, 64 digits, so it is refused for differing from the
    // staged package and not for its form.
    other["sha256"] = std::string(64, 'a');
    EXPECT_EQ(harness->call("nolt_update_install", other),
              (json{{"err", "Manifest zmienił się. Sprawdź aktualizacje ponownie."}}));
    other = package_args(m);
    // Now the hash is right and the version wrong, which shows that both values are compared.
    other["version"] = "1.0.2";
    EXPECT_EQ(harness->call("nolt_update_install", other),
              (json{{"err", "Manifest zmienił się. Sprawdź aktualizacje ponownie."}}));
    // Five installs have been refused by now: two from the wrong copies, one with nothing staged
    // and two with changed values.
    EXPECT_FALSE(std::filesystem::exists(channel_.marker()));
    // Neither refusal kept the queue or the update flag.
    EXPECT_EQ(harness->call("nolt_update_install", package_args(m)), (json{{"ok", nullptr}}));
    EXPECT_TRUE(wait_for_marker(channel_.marker(), std::chrono::seconds(20)));
    harness->finish();
}

// Every channel below is refused with its text and no installer starts.
TEST_F(UpdateEndToEnd, TamperedChannelsStartNothing) {
    // One genuine package, manifest and signature are made once; the cases below differ from them
    // in one respect each, so the expected text points at the rule that stopped them.
    const std::string package = channel_.stub_package();
    const ChannelManifest good = channel_.manifest_for(package);
    const std::string signature = channel_.sign(good.canonical());
    const std::string envelope = ReleaseChannelWorld::envelope_text(good, signature);
    // The reference time for the expired and future cases. Their windows lie an hour or more to
    // either side of it, so the time the test itself takes doesn't change the outcome.
    const std::uint64_t now = good.published_at + 60;
    // Alters the served text without signing it again. Only the first match is replaced, and a
    // text that isn't found makes replace throw, so a case can't quietly serve the unchanged
    // envelope.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string out = envelope;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    // Changes a copy of the good manifest and makes no signature itself. The result goes to
    // publish, so these cases are expected to fail on the changed values and not on the signature.
    auto signed_with = [&](const std::function<void(ChannelManifest&)>& change) {
        ChannelManifest m = good;
        change(m);
        return m;
    };
    const std::string no_stage = "Brak paczki pobranej w tej sesji.";

    // A case whose stage succeeds must also set after_stage, since the loop calls it
    // unconditionally then and an empty std::function throws. An empty install text stands for the
    // nothing-staged refusal.
    struct Case {
        const char* what;
        std::function<ChannelManifest()> publish;  // serves the channel, answers the manifest the page saw
        std::string check;                         // the check's error, or "current" / "available"
        std::string stage;                         // the stage's error, or "" for a stage that succeeds
        std::function<void(const std::filesystem::path& folder)> after_stage = nullptr;
        std::string verify = "";
        std::string install = "";
    };
    // For cases that tamper with the manifest text. The body is captured by value because the
    // returned function runs later, in the loop.
    auto serving = [&](std::string body, bool chunked = false) {
        return [&, body, chunked] {
            // Publishing comes first and sets up a complete good channel; the manifest is then
            // swapped for the altered body. In the other order the good manifest would replace it.
            channel_.publish(good, package);
            channel_.serve_manifest(body, chunked);
            return good;
        };
    };
    // For cases with a consistent manifest but possibly different package bytes. The manifest
    // describes the real package, then the bytes under its file name are replaced, so the mismatch
    // can show only when the package is fetched.
    auto publishing = [&](const ChannelManifest& m, const std::string& bytes, bool chunked = false) {
        return [&, m, bytes, chunked] {
            channel_.publish(m, package);
            channel_.serve_package(m.package_name(), bytes, chunked);
            return m;
        };
    };
    // Columns are the name, the channel, the check result and the stage result. The oversized
    // manifest is the good envelope padded with spaces to 16,385 bytes, still valid JSON, so only
    // its size can be at fault. The unpadded signature keeps 86 of 88 characters, losing the two
    // '=' signs. The shorter package is sent chunked, without a length up front, and so fails on
    // the finished download.
    const Case cases[] = {
        {"a redirect", [&] {
             channel_.publish(good, package);
             // The fault stays on the manifest address until the faults are cleared, and the
             // expected text shows that the redirect is not followed.
             world_.set_fault(ReleaseChannelWorld::kHost, ReleaseChannelWorld::kManifestPath,
                              fakeworld::Fault::redirect_to("https://updates.nolt.test/mirror/release.json"));
             return good;
         }, "Kanał wydań nie zwrócił manifestu.", "Kanał wydań nie zwrócił manifestu."},
        {"a 16,385-byte manifest", serving(envelope + std::string(16'385 - envelope.size(), ' ')),
         "Manifest wydania jest zbyt duży.", "Manifest wydania jest zbyt duży."},
        {"format 2", publishing(signed_with([](ChannelManifest& m) { m.format = 2, m.channel = "development", m.target = "windows-x64-source-zip"; }), package),
         "Nieprawidłowy kanał wydania instalatora.", "Nieprawidłowy kanał wydania instalatora."},
        {"an extra manifest key", serving(edited("\"format\":3", "\"format\":3,\"x\":1")),
         "Nieprawidłowy manifest wydania.", "Nieprawidłowy manifest wydania."},
        {"an extra envelope key", serving(edited(",\"signature\"", ",\"x\":1,\"signature\"")),
         "Nieprawidłowy manifest wydania.", "Nieprawidłowy manifest wydania."},
        {"a duplicate key", serving(edited("\"format\":3", "\"format\":3,\"format\":3")),
         "Nieprawidłowy manifest wydania.", "Nieprawidłowy manifest wydania."},
        {"a wrong signature", serving(ReleaseChannelWorld::envelope_text(good, channel_.sign("other"))),
         "Podpis wydania jest nieprawidłowy.", "Podpis wydania jest nieprawidłowy."},
        {"a signature with a trailing newline", serving(edited(signature, signature + "\\n")),
         "Nieprawidłowe kodowanie podpisu lub klucza.", "Nieprawidłowe kodowanie podpisu lub klucza."},
        {"a signature without padding", serving(edited(signature, signature.substr(0, 86))),
         "Nieprawidłowe kodowanie podpisu lub klucza.", "Nieprawidłowe kodowanie podpisu lub klucza."},
        {"an expired manifest", publishing(signed_with([&](ChannelManifest& m) { m.published_at = now - 7200, m.expires_at = now - 3600; }), package),
         "Manifest wygasł lub zegar jest nieprawidłowy.", "Manifest wygasł lub zegar jest nieprawidłowy."},
        {"a future manifest", publishing(signed_with([&](ChannelManifest& m) { m.published_at = now + 3600, m.expires_at = now + 7200; }), package),
         "Manifest wygasł lub zegar jest nieprawidłowy.", "Manifest wygasł lub zegar jest nieprawidłowy."},
        {"an older version", publishing(signed_with([](ChannelManifest& m) { m.version = "0.9.0"; }), package),
         "Odrzucono starsze wydanie.", "Odrzucono starsze wydanie."},
        {"the same version", publishing(signed_with([](ChannelManifest& m) { m.version = "1.0.0"; }), package),
         "current", "Brak nowszego wydania."},
        {"a package one byte longer", publishing(good, package + "\n"), "available",
         "Rozmiar paczki jest niezgodny z manifestem."},
        {"a package one byte shorter", publishing(good, package.substr(0, package.size() - 1), true), "available",
         "Suma SHA-256 lub rozmiar paczki jest niezgodny."},
        {"a package changed on disk after staging", publishing(good, package), "available", "",
         [](const std::filesystem::path& staged) {
             // Swaps eight characters for eight others, so the size still matches and only the
             // hash can reveal the change. Verify and install must both read the file again to
             // notice.
             std::string bytes = testing::read_file(staged);
             bytes.replace(bytes.find("Stand-in"), 8, "Stand-by");
             testing::write_file(staged, bytes);
         },
         "Suma SHA-256 lub rozmiar paczki jest niezgodny.", "Suma SHA-256 lub rozmiar paczki jest niezgodny."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to precede publishing: the redirect left by the first case would otherwise answer
        // the manifest request of all later ones.
        world_.clear_faults();
        const ChannelManifest seen = c.publish();
        auto harness = start_installed();
        const json check = harness->call("nolt_update_check");
        // The column holds either a state or an error text; the two state words are told apart
        // here.
        if (c.check == "current" || c.check == "available") {
            EXPECT_EQ(check["ok"]["state"], c.check) << check.dump();
        } else {
            EXPECT_EQ(check, (json{{"err", c.check}}));
        }
        // Called even after a failed check, because staging must refuse a bad channel on its own.
        // The same version shows the difference: the check answers "current" while staging is an
        // error.
        const json stage = harness->call("nolt_update_stage", package_args(seen));
        if (c.stage.empty()) {
            ASSERT_TRUE(stage.contains("ok")) << stage.dump();
            // Passes the path of the staged archive itself, the folder joined with the file name,
            // so the case can alter the file in place.
            c.after_stage(std::filesystem::path(stage["ok"]["folder"].get<std::string>()) / stage["ok"]["archive"].get<std::string>());
            EXPECT_EQ(harness->call("nolt_update_verify_staged"), (json{{"err", c.verify}}));
        } else {
            EXPECT_EQ(stage, (json{{"err", c.stage}}));
        }
        // Tried in every case. After a refused stage there is nothing to install; after the change
        // on disk the install must fail on the hash.
        EXPECT_EQ(harness->call("nolt_update_install", package_args(seen)), (json{{"err", c.install.empty() ? no_stage : c.install}}));
        harness->finish();
        EXPECT_FALSE(std::filesystem::exists(channel_.marker()));
    }
}

}  // namespace
}  // namespace nolt::e2e
