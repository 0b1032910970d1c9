/*
 * Runs the Fabric and Quilt loader install from start to end against a fake HTTP world and a
 * temporary folder. A test serves a list of loader versions and a release with its profile, jars
 * and checksums, calls run(), and then compares three things: the loader's status record, the
 * files below root() and the requests that were made. The fake world and the folder are new for
 * every test, but the cancel and running flags and the status record belong to the loader and
 * outlive a test, so run() sets them first. The last suite checks what a loader registers with the
 * download queue.
 */
#include "core/digest.hpp"
#include "download_queue/phase_registry.hpp"
#include "installed_tree.hpp"
#include "loader/install.hpp"
#include "loader/loader_status.hpp"
#include "loader/verification.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace nolt::loader {
namespace {

using fakeworld::FakeJar;
using fakeworld::FakeLoaderRelease;
using fakeworld::FakeWorld;
using fakeworld::Fault;
using fakeworld::LoaderService;
using fakeworld::LoaderServices;
using fakeworld::Sidecar;
using testing::jar_rel;
using nolt::testing::read_file;
using nolt::testing::TempFolder;
using nolt::testing::write_file;

constexpr const char* kGame = "1.21.1";

// The arguments are positional, so a case that needs a byte count or a redirect address has to
// give a status before it as well.
Fault make_fault(Fault::Kind kind, int status = 500, std::uint64_t bytes = 0, std::string location = {}) {
    Fault fault;
    fault.kind = kind;
    fault.status = status;
    fault.bytes = bytes;
    fault.location = std::move(location);
    return fault;
}
// The loader version that most tests serve as stable. It also appears in the expected paths, such
// as fabric/1.21.1/0.16.9, so both have to change together.
constexpr const char* kLoader = "0.16.9";

class LoaderInstall : public ::testing::Test {
protected:
    // Sends the transport's requests to the fake world before a test can start an install, so the
    // tests need no network.
    LoaderInstall() : services_(world_) { world_.use_for_transport(); }

    // Runs the install on this thread as the queue runner would start it.
    LoaderState run(LoaderService service = LoaderService::fabric, const std::string& game = kGame) {
        const LoaderSpec& spec = testing::spec_of(service);
        // A cancel left over from an earlier run would stop this one at once, so the flag is
        // cleared before the start.
        loader_cancel_flag(spec).store(false);
        // The caller sets the running flag and the install clears it when it ends. The check after
        // the call therefore covers failed runs as well as successful ones.
        loader_running_flag(spec).store(true);
        // Starts a new status for this game, so that the snapshot returned below does not mix with
        // values from an earlier run.
        prepare_loader_state(spec, game, "preparing");
        run_loader_install(spec, root(), game);
        EXPECT_FALSE(loader_running_flag(spec).load());
        return loader_state_snapshot(spec);
    }

    std::size_t count(const std::string& host, const std::string& path) const { return world_.count_requests(host, path); }
    // Translates a jar's index in the release into the host and path it is served from, so tests
    // can ask how often that jar was fetched.
    std::size_t jar_requests(const FakeLoaderRelease& release, std::size_t index) const {
        auto [host, path] = LoaderServices::jar_location(release.jars[index]);
        return count(host, path);
    }
    // The sidecar is the separate checksum file, found at the jar's own address with .sha256
    // added.
    std::size_t sidecar_requests(const FakeLoaderRelease& release, std::size_t index) const {
        auto [host, path] = LoaderServices::jar_location(release.jars[index]);
        return count(host, path + ".sha256");
    }
    std::uint64_t total_bytes(const FakeLoaderRelease& release) const {
        std::uint64_t total = 0;
        for (const auto& jar : release.jars) total += jar.bytes.size();
        return total;
    }

    // The folder itself is not created here. A test can therefore tell by its absence that an
    // install stopped before writing anything.
    std::filesystem::path root() const { return scratch_ / "minecraft"; }

    // Members are constructed in the order of their declaration. services_ is built from world_,
    // so world_ has to stand before it.
    FakeWorld world_;
    LoaderServices services_;
    TempFolder scratch_;
};

TEST_F(LoaderInstall, FreshInstallWritesJarsProfileAndReceipt) {
    const auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    // serve_release returns the profile text it serves. The test compares it with the file on disk
    // byte for byte, so the install must store the profile as received and not write it out again
    // in another format.
    const std::string profile = services_.serve_release(release);

    const LoaderState state = run();
    EXPECT_EQ(state.state, "done");
    EXPECT_EQ(state.message, "Fabric Loader i biblioteki zweryfikowane. Gra nie została uruchomiona.");
    EXPECT_EQ(state.game, kGame);
    EXPECT_EQ(state.loader, kLoader);
    EXPECT_EQ(state.files_total, 4u);
    EXPECT_EQ(state.files_done, 4u);
    // downloaded counts the bytes of accepted jars and transferred the bytes received for jars. On
    // a run without errors the two are equal.
    EXPECT_EQ(state.downloaded, total_bytes(release));
    EXPECT_EQ(state.transferred, total_bytes(release));

    EXPECT_EQ(read_file(root() / "fabric/1.21.1/0.16.9/profile.json"), profile);
    const std::string receipt = read_file(root() / "fabric/1.21.1/receipt.json");
    // The whole text is compared, so a change in the receipt's layout or in the order of its
    // entries fails here.
    EXPECT_EQ(receipt, write_loader_receipt(testing::receipt_of(release)));
    for (std::size_t i = 0; i < release.jars.size(); ++i) {
        EXPECT_EQ(read_file(root() / jar_rel(release, i)), release.jars[i].bytes);
        EXPECT_EQ(jar_requests(release, i), 1u);
        // Only libraries without a digest in the profile ask for the sidecar.
        EXPECT_EQ(sidecar_requests(release, i), release.jars[i].digest_in_profile ? 0u : 1u);
    }
    // The header is checked on every request, which includes those for the list, the profile and
    // the checksums and not just those for jars.
    for (const auto& request : world_.requests()) EXPECT_EQ(request.headers.at("user-agent"), "NOLT-Client/1.0.0");
    // The finished tree must also satisfy the separate verification, which reads the records that
    // the install has just written.
    EXPECT_TRUE(verify_loader_install(fabric_spec(), root(), kGame)->ready);
}

TEST_F(LoaderInstall, RepairFetchesOnlyWhatIsMissingOrDamaged) {
    const auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    ASSERT_EQ(run().state, "done");

    // Everything in place: nothing is fetched, the records are rewritten.
    std::filesystem::remove(root() / "fabric/1.21.1/receipt.json");
    // Forgets the requests of the first install, so the counts below belong to the repair alone.
    world_.clear_requests();
    LoaderState state = run();
    EXPECT_EQ(state.state, "done");
    EXPECT_EQ(state.downloaded, 0u);
    EXPECT_EQ(state.transferred, 0u);
    // files_done counts jars found to be in order, whether fetched or already there, so it reaches
    // 4 although nothing was downloaded.
    EXPECT_EQ(state.files_done, 4u);
    for (std::size_t i = 0; i < release.jars.size(); ++i) EXPECT_EQ(jar_requests(release, i), 0u);
    EXPECT_TRUE(std::filesystem::exists(root() / "fabric/1.21.1/receipt.json"));

    // A jar replaced by another file of the same size, and one deleted.
    std::string other = release.jars[1].bytes;
    // Flipping one bit keeps the length, so the size cannot reveal the damage and the digest has
    // to.
    other[0] ^= 1;
    write_file(root() / jar_rel(release, 1), other);
    std::filesystem::remove(root() / jar_rel(release, 3));
    world_.clear_requests();
    state = run();
    EXPECT_EQ(state.state, "done");
    // Just the two bad jars add to the counter: the one that was changed and the one that was
    // deleted.
    EXPECT_EQ(state.downloaded, release.jars[1].bytes.size() + release.jars[3].bytes.size());
    EXPECT_EQ(jar_requests(release, 0), 0u);
    EXPECT_EQ(jar_requests(release, 1), 1u);
    EXPECT_EQ(jar_requests(release, 3), 1u);
    EXPECT_EQ(read_file(root() / jar_rel(release, 1)), release.jars[1].bytes);
}

// Every loader version has its own folder, while the receipt is kept once per game version. The
// repair can therefore leave 0.16.9 in place, and the receipt decides that 0.16.10 is the one in
// use.
TEST_F(LoaderInstall, RepairMovesToTheNewStableLoaderAndKeepsTheOldFolder) {
    services_.serve_typical(LoaderService::fabric, kGame, kLoader);
    ASSERT_EQ(run().state, "done");
    services_.serve_typical(LoaderService::fabric, kGame, "0.16.10");
    const LoaderState state = run();
    EXPECT_EQ(state.state, "done");
    EXPECT_EQ(state.loader, "0.16.10");
    EXPECT_TRUE(std::filesystem::exists(root() / "fabric/1.21.1/0.16.9/profile.json"));
    EXPECT_EQ(verify_loader_install(fabric_spec(), root(), kGame)->loader, "0.16.10");
}

TEST_F(LoaderInstall, ChoosesTheFirstStableLoaderWithAPlainVersion) {
    // In the first list 0.17.0 is not stable, 0.16.10-beta is not a plain version, and 0.16.9 has
    // the text "true" where a boolean is needed, so 0.16.8 is taken and 0.16.7 is no longer
    // considered. In the second list, entries of the wrong shape are passed over without failing
    // the run.
    const struct {
        const char* what;
        nlohmann::json list;
        std::string expected;  // loader version, or the failure text
    } cases[] = {
        {"later stable entry",
         nlohmann::json::parse(R"([{"loader":{"version":"0.17.0","stable":false}},
             {"loader":{"version":"0.16.10-beta","stable":true}}, {"loader":{"version":"0.16.9","stable":"true"}},
             {"loader":{"version":"0.16.8","stable":true}}, {"loader":{"version":"0.16.7","stable":true}}])"),
         "0.16.8"},
        {"odd entries are skipped",
         nlohmann::json::parse(R"([1, null, {"loader":"0.1.2"}, {"loader":{"stable":true}},
             {"loader":{"version":7,"stable":true}}, {"loader":{"version":"0.16.8","stable":true}}])"),
         "0.16.8"},
        {"empty list", nlohmann::json::array(), "Brak stabilnego Fabric Loader dla tej wersji."},
        {"nothing stable", nlohmann::json::parse(R"([{"loader":{"version":"0.16.8"}}])"),
         "Brak stabilnego Fabric Loader dla tej wersji."},
        {"an object", nlohmann::json::object(), "Nieprawidłowy katalog Fabric."},
    };
    for (const auto& c : cases) {
        services_.serve_list(LoaderService::fabric, kGame, c.list.dump());
        // An expected value that begins with "0." is a loader version, so a release must be served
        // for it. The other rows fail at the list, before a profile is needed.
        if (c.expected.starts_with("0.")) services_.serve_release(LoaderServices::typical_release(LoaderService::fabric, kGame, c.expected));
        const LoaderState state = run();
        if (c.expected.starts_with("0.")) {
            EXPECT_EQ(state.state, "done") << c.what << ": " << state.message;
            EXPECT_EQ(state.loader, c.expected) << c.what;
        } else {
            EXPECT_EQ(state.state, "error") << c.what;
            EXPECT_EQ(state.message, c.expected) << c.what;
        }
    }
}

TEST_F(LoaderInstall, ListSizeLimit) {
    services_.serve_release(LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader));
    nlohmann::json list(nlohmann::json::array());
    // Makes 4999 unstable entries, so the usable one is number 5000 and the last that the limit
    // allows. One entry more refuses the whole list, although a stable loader could be found in
    // it.
    for (int i = 0; i < 4999; ++i) list.push_back({{"loader", {{"version", "0.0." + std::to_string(i)}, {"stable", false}}}});
    list.push_back({{"loader", {{"version", kLoader}, {"stable", true}}}});
    services_.serve_list(LoaderService::fabric, kGame, list.dump());
    EXPECT_EQ(run().state, "done");
    list.push_back({{"loader", {{"version", kLoader}, {"stable", true}}}});
    services_.serve_list(LoaderService::fabric, kGame, list.dump());
    EXPECT_EQ(run().message, "Za duży katalog Fabric.");
}

TEST_F(LoaderInstall, ServerChecksumForms) {
    auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    // A checksum in upper case or with a newline at the end is accepted. A line that also carries
    // the file name is refused, and a missing file shows up as the server's HTTP 404.
    const struct {
        Sidecar form;
        std::string expected;
    } cases[] = {
        {Sidecar::upper_with_newline, "done"},
        {Sidecar::plain, "done"},
        {Sidecar::with_file_name, "Brak prawidłowej sumy SHA-256 na serwerze Fabric."},
        {Sidecar::missing, "Serwer Fabric zwrócił HTTP 404."},
    };
    for (const auto& c : cases) {
        // Starts from an empty tree, so a jar stored by an accepted form cannot help the next one.
        std::filesystem::remove_all(root());
        // The jar at index 2 is one without a digest in the profile, so the install depends on its
        // sidecar. For a jar with its digest in the profile the form would not matter.
        release.jars[2].sidecar = c.form;
        services_.serve_release(release);
        const LoaderState state = run();
        // Folds the outcome into one string: "done" on success and otherwise the error text. One
        // column can then describe both kinds of result.
        EXPECT_EQ(state.state == "done" ? state.state : state.message, c.expected);
    }
}

TEST_F(LoaderInstall, JarsMustMatchTheirDigestAndSize) {
    const struct {
        const char* what;
        std::function<void(FakeLoaderRelease&)> change;  // what the repository serves instead
    } cases[] = {
        {"empty body", [](FakeLoaderRelease& r) { r.jars[2].bytes.clear(); }},
        {"size other than the profile's", [](FakeLoaderRelease& r) { r.jars[0].bytes += "x"; }},
        {"other bytes", [](FakeLoaderRelease& r) { r.jars[1].bytes[5] ^= 1; }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root());
        const auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
        // The change is made to a copy. The unchanged release is still needed to build a profile
        // that describes the right jars.
        FakeLoaderRelease served = release;
        c.change(served);
        services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
        // The profile keeps describing the right jars.
        services_.serve_release(served, LoaderServices::profile_of(release));
        const LoaderState state = run();
        EXPECT_EQ(state.state, "error") << c.what;
        EXPECT_EQ(state.message, "Biblioteka nie zgadza się z sumą SHA-256 Fabric.") << c.what;
        // The receipt is what marks an install as complete, so it must not exist after a jar was
        // refused.
        EXPECT_FALSE(std::filesystem::exists(root() / "fabric/1.21.1/receipt.json")) << c.what;
    }
}

TEST_F(LoaderInstall, DamagedDownloadIsCountedButNotWritten) {
    const auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    auto [host, path] = LoaderServices::jar_location(release.jars[1]);
    // The fault is set on the second jar, so the counters can show one jar accepted before it.
    world_.set_fault(host, path, make_fault(Fault::Kind::wrong_bytes));
    const LoaderState state = run();
    EXPECT_EQ(state.message, "Biblioteka nie zgadza się z sumą SHA-256 Fabric.");
    EXPECT_EQ(state.files_done, 1u);
    EXPECT_EQ(state.downloaded, release.jars[0].bytes.size());
    // The refused jar did travel over the network, so it counts as transferred but not as
    // downloaded. The difference between the two counters is exactly the size of that jar.
    EXPECT_EQ(state.transferred, release.jars[0].bytes.size() + release.jars[1].bytes.size());
    EXPECT_TRUE(std::filesystem::exists(root() / jar_rel(release, 0)));
    // The digest is checked before the jar gets its final name, so a refused download leaves
    // nothing at the path where a later run would look.
    EXPECT_FALSE(std::filesystem::exists(root() / jar_rel(release, 1)));
}

TEST_F(LoaderInstall, HttpFaultsBecomeTheLoadersTexts) {
    const auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    const std::string meta = LoaderServices::meta_host(LoaderService::fabric);
    const std::string list = LoaderServices::list_path(LoaderService::fabric, kGame);
    const std::string profile = LoaderServices::profile_path(LoaderService::fabric, kGame, kLoader);
    auto [host, jar] = LoaderServices::jar_location(release.jars[2]);
    // The sizes are one byte over their limits: 12582913 is 12 MiB plus 1 for the list and the
    // profile, and 513 is 512 plus 1 for a checksum. A length declared in advance is refused as
    // too large an answer, while a chunked body is noticed during reading and gets the other text.
    // A redirect is not followed but reported by its status.
    const struct {
        std::string host;
        std::string path;
        Fault fault;
        std::string expected;
    } cases[] = {
        {meta, profile, make_fault(Fault::Kind::status, 404), "Serwer Fabric zwrócił HTTP 404."},
        {meta, list, make_fault(Fault::Kind::status, 503), "Serwer Fabric zwrócił HTTP 503."},
        {meta, list, make_fault(Fault::Kind::redirect, 302, 0, "https://meta.fabricmc.net/v2/x"),
         "Serwer Fabric zwrócił HTTP 302."},
        {meta, list, make_fault(Fault::Kind::over_cap_with_length, 500, 12582913), "Odpowiedź Fabric jest zbyt duża."},
        {host, jar + ".sha256", make_fault(Fault::Kind::over_cap_with_length, 500, 513), "Odpowiedź Fabric jest zbyt duża."},
        {host, jar + ".sha256", make_fault(Fault::Kind::over_cap_chunked, 500, 513), "Przekroczono limit rozmiaru."},
        {meta, profile, make_fault(Fault::Kind::over_cap_chunked, 500, 12582913), "Przekroczono limit rozmiaru."},
    };
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    for (const auto& c : cases) {
        // Faults stay set until they are cleared, so an earlier one would otherwise strike again
        // before the run reached the next.
        world_.clear_faults();
        world_.set_fault(c.host, c.path, c.fault);
        const LoaderState state = run();
        EXPECT_EQ(state.state, "error") << c.path;
        EXPECT_EQ(state.message, c.expected) << c.path;
    }
}

TEST_F(LoaderInstall, CancelDuringAJarDownload) {
    // Installs an older loader first, so there is a receipt that the cancelled run could harm.
    services_.serve_typical(LoaderService::fabric, kGame, "0.16.5");
    ASSERT_EQ(run().state, "done");
    const std::string earlier_receipt = read_file(root() / "fabric/1.21.1/receipt.json");

    auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    release.jars[1].slow = true;
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    const LoaderSpec& spec = fabric_spec();
    loader_cancel_flag(spec).store(false);
    loader_running_flag(spec).store(true);
    prepare_loader_state(spec, kGame, "preparing");
    // The install runs on its own thread so that this one can set the cancel flag in the middle of
    // a download.
    std::thread install([&] { run_loader_install(spec, root(), kGame); });
    // Cancel once the slow jar has started to arrive.
    while (loader_state_snapshot(spec).transferred <= release.jars[0].bytes.size() && loader_running_flag(spec).load()) {
        // The loop also ends when the running flag goes down. An install that fails early then
        // leads to failed checks below and not to an endless wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loader_cancel_flag(spec).store(true);
    install.join();
    const LoaderState state = loader_state_snapshot(spec);
    EXPECT_EQ(state.state, "cancelled");
    EXPECT_EQ(state.message, "Anulowano pobieranie Fabric.");
    // The first jar was complete before the cancel, so it stays counted and on disk. The
    // interrupted one leaves no file at its path.
    EXPECT_EQ(state.files_done, 1u);
    EXPECT_TRUE(std::filesystem::exists(root() / jar_rel(release, 0)));
    EXPECT_FALSE(std::filesystem::exists(root() / jar_rel(release, 1)));
    // The receipt is replaced at the end of a successful run, so after a cancel the older install
    // is still the one on record.
    EXPECT_EQ(read_file(root() / "fabric/1.21.1/receipt.json"), earlier_receipt);
    // The flag belongs to the loader and not to this fixture, so it is put back for later tests.
    loader_cancel_flag(spec).store(false);
}

TEST_F(LoaderInstall, SumOfLibrarySizesIsCapped) {
    // Four 64 MiB jars already on disk (sparse files) add up to exactly 256 MiB.
    const std::string zeros(67108864, '\0');
    // A file extended by resizing reads as zero bytes, so this digest fits all four files without
    // writing their content.
    const std::string zeros_sha = sha256_hex(zeros);
    FakeLoaderRelease release{LoaderService::fabric, kGame, kLoader, {}};
    for (const char* name : {"a.big:one:1", "a.big:two:1", "net.fabricmc:intermediary:1.21.1", "net.fabricmc:fabric-loader:0.16.9"}) {
        release.jars.push_back(FakeJar{name, LoaderServices::fabric_maven(), "x"});
    }
    // The fake jars hold a single byte and would give a profile with small sizes. Size and digest
    // are therefore overwritten with those of the 64 MiB files.
    nlohmann::json profile = nlohmann::json::parse(LoaderServices::profile_of(release));
    for (std::size_t i = 0; i < release.jars.size(); ++i) {
        profile["libraries"][i]["sha256"] = zeros_sha;
        profile["libraries"][i]["size"] = zeros.size();
        const auto jar = root() / jar_rel(release, i);
        // The empty file has to exist before it can be resized. It is then stretched to 67108864
        // bytes, and four of these make 268435456.
        write_file(jar, "");
        std::filesystem::resize_file(jar, zeros.size());
    }
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release, profile.dump());
    LoaderState state = run();
    EXPECT_EQ(state.state, "done") << state.message;
    // Nothing was fetched, so jars already on disk count towards the limit just like downloaded
    // ones, and a sum equal to the limit is still accepted.
    EXPECT_EQ(state.downloaded, 0u);

    // One byte more, fetched: refused before the jar is written.
    release.jars.push_back(FakeJar{"a.big:three:1", LoaderServices::fabric_maven(), "y"});
    profile["libraries"].push_back({{"name", "a.big:three:1"}, {"url", LoaderServices::fabric_maven()}, {"size", 1}});
    services_.serve_release(release, profile.dump());
    state = run();
    EXPECT_EQ(state.message, "Przekroczono limit instalacji Fabric.");
    // The jar was requested once and then dropped: its one byte brings the sum to 268435457. The
    // limit is applied after the download and before the write.
    EXPECT_EQ(jar_requests(release, 4), 1u);
    EXPECT_FALSE(std::filesystem::exists(root() / jar_rel(release, 4)));
}

TEST_F(LoaderInstall, LibraryPathTooLongUnderTheLoaderFolder) {
    auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    // A Maven path within its own 512 bytes that the loader folder prefix pushes over.
    std::string group = "deep";
    while (group.size() < 470) group += ".abcdefghij";
    release.jars[0] = FakeJar{group + ":lib:1", LoaderServices::fabric_maven(), "lib bytes", false, false};
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    const LoaderState state = run();
    EXPECT_EQ(state.message, "Nieprawidłowa ścieżka Fabric.");
    // Checked after the checksum request and before any jar request.
    EXPECT_EQ(sidecar_requests(release, 0), 1u);
    EXPECT_EQ(jar_requests(release, 0), 0u);
}

TEST_F(LoaderInstall, ProfileRulesStopTheRun) {
    auto release = LoaderServices::typical_release(LoaderService::fabric, kGame, kLoader);
    // The unofficial address is on the second library, so the first one is valid and could have
    // been fetched before the bad one was noticed.
    release.jars[1].repository = "https://maven.evil.test/";
    services_.serve_stable_list(LoaderService::fabric, kGame, kLoader);
    services_.serve_release(release);
    const LoaderState state = run();
    EXPECT_EQ(state.state, "error");
    EXPECT_EQ(state.message, "Odrzucono nieoficjalne źródło biblioteki Fabric.");
    // No file was counted, no folder was created and the foreign host got no request for the jar.
    // The whole profile is thus checked before work on the first library begins.
    EXPECT_EQ(state.files_total, 0u);
    EXPECT_FALSE(std::filesystem::exists(root()));
    auto [host, path] = LoaderServices::jar_location(release.jars[1]);
    EXPECT_EQ(count(host, path), 0u);
}

TEST_F(LoaderInstall, QuiltInstallsFromItsThreeRepositories) {
    // Kept for comparison at the end: a Quilt run must not change the Fabric record, as every
    // loader has its own.
    const LoaderState fabric_before = loader_state_snapshot(fabric_spec());
    const auto release = LoaderServices::typical_release(LoaderService::quilt, kGame, "0.26.4");
    // Quilt entries without "stable" are eligible; "stable": false is not.
    services_.serve_list(LoaderService::quilt, kGame,
                         R"([{"loader":{"version":"0.27.0","stable":false}},{"loader":{"version":"0.26.4"}}])");
    services_.serve_release(release);
    const LoaderState state = run(LoaderService::quilt);
    EXPECT_EQ(state.state, "done") << state.message;
    EXPECT_EQ(state.message, "Quilt Loader i biblioteki zweryfikowane. Gra nie została uruchomiona.");
    EXPECT_EQ(state.loader, "0.26.4");
    EXPECT_TRUE(std::filesystem::exists(root() / "quilt/1.21.1/receipt.json"));
    // The jars come from several repositories, and jar_requests looks up the host for every jar,
    // so one request per jar shows that each was fetched from its own place.
    for (std::size_t i = 0; i < release.jars.size(); ++i) EXPECT_EQ(jar_requests(release, i), 1u);
    EXPECT_EQ(loader_status_json(loader_state_snapshot(fabric_spec())), loader_status_json(fabric_before));

    // A second run with a missing profile shows that the error texts name the loader being
    // installed and not always Fabric.
    world_.set_fault(LoaderServices::meta_host(LoaderService::quilt),
                     LoaderServices::profile_path(LoaderService::quilt, kGame, "0.26.4"),
                     make_fault(Fault::Kind::status, 404));
    EXPECT_EQ(run(LoaderService::quilt).message, "Serwer Quilt zwrócił HTTP 404.");
}

TEST_F(LoaderInstall, PoisonedRecordSkipsTheFinalStateButClearsTheFlag) {
    services_.serve_typical(LoaderService::quilt, kGame, "0.26.4");
    const LoaderSpec& spec = quilt_spec();
    // The steps of run() are not used here, because the record is made unusable before the install
    // starts. Just the running flag is set, since clearing it is what this test is about.
    loader_running_flag(spec).store(true);
    set_loader_state_poisoned_for_tests(spec, true);
    run_loader_install(spec, root(), kGame);
    EXPECT_FALSE(loader_running_flag(spec).load());
    // While the record is poisoned, a snapshot gives the default state. The install could
    // therefore not store its result in it.
    EXPECT_EQ(loader_status_json(loader_state_snapshot(spec)), loader_status_json(LoaderState{}));
    set_loader_state_poisoned_for_tests(spec, false);
    // The files and the receipt are complete all the same, so a record that cannot be updated does
    // not stop the install itself.
    EXPECT_TRUE(verify_loader_install(spec, root(), kGame)->ready);
}

// Whatever the run did not expect ends as the loader's own unexpected-error
// text, never as a failed final check, and the flag is still cleared.
TEST_F(LoaderInstall, AnUnexpectedFailureGivesTheLoadersUnexpectedErrorText) {
    // Both loaders are tried, since the message has to carry the name of the one that failed.
    // run() also checks that the running flag was cleared after the exception.
    for (const auto service : {LoaderService::fabric, LoaderService::quilt}) {
        const LoaderSpec& spec = testing::spec_of(service);
        set_loader_install_throws_for_tests(spec, true);
        const LoaderState state = run(service);
        // The switch stays on until it is turned off, so it is reset right after the run and
        // before the results are judged.
        set_loader_install_throws_for_tests(spec, false);
        EXPECT_EQ(state.state, "error");
        EXPECT_EQ(state.message, service == LoaderService::fabric ? "Nieoczekiwany błąd instalatora Fabric."
                                                                  : "Nieoczekiwany błąd instalatora Quilt.");
    }
}

}  // namespace
}  // namespace nolt::loader

namespace nolt::loader {
namespace {

// The queue runs a loader phase with what the loader hands it: its thread
// name and its own busy and "preparing" texts.
TEST(LoaderQueueWork, CarriesTheLoadersOwnNamesAndTexts) {
    struct Case {
        const LoaderSpec& spec;
        download_queue::LoaderArea area;
        const char* thread;
        const char* busy;
        const char* preparing;
    };
    const Case cases[] = {
        {fabric_spec(), download_queue::LoaderArea::fabric, "nolt-fabric", "Instalator Fabric już pracuje.",
         "Pobieranie katalogu Fabric…"},
        {quilt_spec(), download_queue::LoaderArea::quilt, "nolt-quilt", "Instalator Quilt już pracuje.",
         "Pobieranie katalogu Quilt…"},
    };
    for (const Case& c : cases) {
        // Registration comes first, since the queue finds a loader's work by its area and has
        // nothing to return for an area that was not registered.
        register_loader_queue_work(c.spec);
        const auto work = download_queue::registered_loader_work(c.area);
        // The following lines read through work, so the test must stop here when nothing was
        // registered.
        ASSERT_TRUE(work) << c.thread;
        EXPECT_EQ(work->thread_name, c.thread);
        EXPECT_EQ(work->busy_message, c.busy);
        EXPECT_EQ(work->preparing_message, c.preparing);
        // Addresses are compared, not values. The queue has to hold the very flags that the
        // install reads, or a cancel from the queue would never reach a running install.
        EXPECT_EQ(work->flags.running, &loader_running_flag(c.spec));
        EXPECT_EQ(work->flags.cancel, &loader_cancel_flag(c.spec));
    }
}

}  // namespace
}  // namespace nolt::loader
