/*
 * Runs whole Java install and check jobs against a fake world that plays the Temurin API, the
 * download link and the asset hosts, then compares the final status, the requests made and what
 * lies on disk. An install goes from the API answer through redirects, download and digest check
 * to extraction, placement, a java -version test and installed.json; most tests break one of these
 * steps and expect its message. The fixtures hold the world and the target system, with shared
 * cases run for both ZIP and tar. A changed release, answer or archive is followed by serve()
 * before the next job.
 */
#include "core/digest.hpp"
#include "core/settings.hpp"
#include "java_runtime/java_operation.hpp"
#include "java_runtime/temurin_install.hpp"
#include "java_test_support.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <thread>

namespace nolt::java_runtime {
namespace {

using namespace std::chrono_literals;
using fakeworld::Fault;
using fakeworld::FakeJavaMode;
using fakeworld::ArchiveEntry;
using testing::folder_names;
using testing::JavaWorld;
using nolt::testing::read_file;

// The arguments are positional, so the faults that need a byte count pass a status of 0 and an
// empty location just to reach it.
Fault fault(Fault::Kind kind, int status = 500, std::string location = "", std::uint64_t bytes = 0) {
    Fault f;
    f.kind = kind;
    f.status = status;
    f.location = std::move(location);
    f.bytes = bytes;
    return f;
}

// The mode carries the file type as well as the permissions: 0100644 is a regular file, 040755 a
// folder, 0120777 a symbolic link and 010644 a FIFO. With declared_size the archive can announce a
// length other than data.size().
ArchiveEntry entry(std::string name, std::string data, std::uint32_t mode,
               std::optional<std::uint32_t> declared_size = std::nullopt) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.unix_mode = mode;
    e.declared_size = declared_size;
    return e;
}

// An install against the fake world publishing packages of one target system.
class PackageInstall : public ::testing::Test {
protected:
    explicit PackageInstall(const platform::TargetSystem& target) : target_(target), java(target) {}
    void SetUp() override { java.adoptium.serve(); }

    // Returns the final status once the job has ended, which is why the cancel tests call it from
    // a second thread. With install false the job only checks what is already there.
    JavaStatus job(const std::filesystem::path& java_dir, bool install) {
        return testing::run_job(java_dir, install, target_);
    }
    bool is_zip() const { return target_.package_kind == platform::RuntimePackageKind::zip; }
    std::string java_executable() const { return std::string(target_.java_executable); }

    std::filesystem::path dir(int major = 21) const { return java.java_dir(major); }
    std::string asset_host() const { return settings().github_release_asset_host; }
    // Counts since the last clear_requests(), or since the start of the test if there was none.
    std::size_t package_requests(int major = 21) const {
        return java.world.count_requests(asset_host(), java.adoptium.asset_path(major));
    }
    // Dereferences twice without a check, so it needs a receipt on disk: call it after an install
    // that ended as ready.
    Receipt installed_receipt(int major = 21) const { return **read_java_receipt(dir(major), target_); }

    // Installs the published release and expects success.
    void install_ok(int major = 21) {
        // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
        // line.
        const JavaStatus s = job(dir(major), true);
        ASSERT_EQ(s.state, "ready") << s.message;
    }

    // A newer Java 21 release whose archive is changed by `edit`.
    void publish_newer(const std::function<void(std::vector<ArchiveEntry>&, const std::string& root)>& edit) {
        // publish hands back a reference, so the edit changes the release in place. serve() has to
        // come last for the edited entries to reach the served package.
        auto& r = java.adoptium.publish(21, "jdk-21.0.4+7", "21.0.4+7-LTS", "21.0.4");
        edit(r.entries, r.root());
        java.adoptium.serve();
    }

    // Kept by reference, so the target must outlive the fixture; the platform constants passed in
    // do.
    const platform::TargetSystem& target_;
    JavaWorld java;
};

// Every case runs on both package forms: Windows ZIP and Linux tar.
class TemurinInstall : public PackageInstall, public ::testing::WithParamInterface<const platform::TargetSystem*> {
protected:
    TemurinInstall() : PackageInstall(*GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Targets, TemurinInstall, ::testing::Values(&platform::kWindowsX64, &platform::kLinuxX64),
                         [](const auto& test) { return test.param->package_kind == platform::RuntimePackageKind::zip
                                                           ? std::string("WindowsZip")
                                                           : std::string("LinuxTar"); });

// For cases about the sizes recorded in a ZIP entry, which have no need of the tar run.
class ZipPackageInstall : public PackageInstall {
protected:
    ZipPackageInstall() : PackageInstall(platform::kWindowsX64) {}
};

// For cases about link entries. In a tar package they are resolved, while a symbolic link in a ZIP
// is refused as a forbidden entry type.
class TarPackageInstall : public PackageInstall {
protected:
    TarPackageInstall() : PackageInstall(platform::kLinuxX64) {}
};

TEST_P(TemurinInstall, InstallsTheRuntimeOfEachMajor) {
    // Each major has a java_dir of its own, so the three installs do not see each other's folders
    // or receipts.
    for (int major : {8, 17, 21}) {
        const auto& release = java.adoptium.release(major);
        const JavaStatus s = job(dir(major), true);
        ASSERT_EQ(s.state, "ready") << major << ": " << s.message;
        EXPECT_EQ(s.version, release.openjdk_version);
        EXPECT_EQ(s.archive_sha256, sha256_hex(java.adoptium.archive(major)));
        EXPECT_EQ(s.bytes_total, java.adoptium.archive(major).size());
        EXPECT_EQ(s.bytes_done, s.bytes_total);
        EXPECT_EQ(s.files_done, s.files_total);

        const Receipt r = installed_receipt(major);
        EXPECT_EQ(r.release, release.release_name);
        // The release name is followed by a further part, so installing the same release again
        // gets a folder of its own.
        EXPECT_TRUE(r.folder.starts_with(release.release_name + "-")) << r.folder;
        // Only the runtime folder stays; the staging folder is gone.
        EXPECT_EQ(folder_names(dir(major)), std::vector<std::string>{r.folder});
        EXPECT_EQ(s.installed_path, (dir(major) / r.folder / java_executable()).string());

        // Every regular file entry is listed, below the root folder, with its
        // size; then the files that in-root links copy.
        std::vector<std::string> listed;
        for (const auto& f : r.files) listed.push_back(f.path);
        std::vector<std::string> expected;
        for (const auto& e : release.entries) {
            // Cuts the root name and the slash after it: with a root of "r", "r/bin/java" loses 1
            // + 1 = 2 characters and becomes "bin/java". Folder entries end in a slash and links
            // carry a target, so both are passed over.
            if (!e.name.ends_with('/') && !e.link_target) expected.push_back(e.name.substr(release.root().size() + 1));
        }
        // The comparison below depends on order: the files copied for links come after the regular
        // entries.
        if (!is_zip()) {
            expected.push_back("legal/java.logging/LICENSE");
            expected.push_back("lib/server/libjsig.so");
        }
        EXPECT_EQ(listed, expected);
        struct stat st{};
        ASSERT_EQ(::stat((dir(major) / r.folder / java_executable()).c_str(), &st), 0);
        // The mask drops the file type bits from st_mode. The launcher needs its execute bits, or
        // it could not be started for the java -version test.
        EXPECT_EQ(st.st_mode & 0777, 0755u);
        ASSERT_EQ(::stat((dir(major) / r.folder / "release").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    const auto requests = java.world.requests();
    const auto api = std::find_if(requests.begin(), requests.end(),
                                  [](const auto& r) { return r.path == "/v3/assets/latest/21/hotspot"; });
    ASSERT_NE(api, requests.end());
    EXPECT_EQ(api->headers.at("user-agent"), "NOLT-Client/1.0.0");
}

TEST_P(TemurinInstall, AMatchingVerifiedInstallationIsKept) {
    install_ok();
    const auto before = folder_names(dir());
    const std::string receipt = read_file(dir() / "installed.json");
    // From here the counters describe the second job alone.
    java.world.clear_requests();
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.state, "ready") << s.message;
    EXPECT_EQ(package_requests(), 0u);
    // The API is still asked once, since its answer is what the installed release is matched
    // against.
    EXPECT_EQ(java.world.count_requests(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot"), 1u);
    EXPECT_EQ(folder_names(dir()), before);
    EXPECT_EQ(read_file(dir() / "installed.json"), receipt);
    EXPECT_EQ(s.bytes_total, java.adoptium.archive(21).size());
}

TEST_P(TemurinInstall, AMatchingInstallationThatFailsItsCheckIsDownloadedAgain) {
    install_ok();
    const Receipt first = installed_receipt();
    // The receipt still names the current release, so a match by release would keep this runtime;
    // checking the files themselves is what leads to a new download.
    nolt::testing::write_file(dir() / first.folder / "lib" / "modules", "tampered");
    install_ok();
    const Receipt second = installed_receipt();
    EXPECT_NE(second.folder, first.folder);
    // The requests were not cleared, so this counts the first install and the repeat.
    EXPECT_EQ(package_requests(), 2u);
    // The earlier runtime folder is left where it was.
    EXPECT_EQ(folder_names(dir()).size(), 2u);
}

TEST_P(TemurinInstall, ACheckVerifiesWithoutDownloading) {
    install_ok();
    java.world.clear_requests();
    JavaStatus s = job(dir(), false);
    EXPECT_EQ(s.state, "ready") << s.message;
    // A check works from the receipt and the files alone, without even an API request.
    EXPECT_TRUE(java.world.requests().empty());

    nolt::testing::write_file(dir() / installed_receipt().folder / "legal" / "java.base" / "LICENSE", "changed text");
    s = job(dir(), false);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Brakuje pliku Java lub ma zły rozmiar: legal/java.base/LICENSE");
}

TEST_P(TemurinInstall, ACheckWithoutInstallationFails) {
    const JavaStatus s = job(dir(17), false);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Nie znaleziono instalacji Java NOLT.");
    // The running flag has to drop on the error path too, not just after a job that succeeds.
    EXPECT_FALSE(java_running_flag().load());
}

TEST_P(TemurinInstall, RefusesAPackageThatDiffersFromTheAnswer) {
    const std::uint64_t size = java.adoptium.archive(21).size();
    struct Case {
        const char* what;
        Fault fault;
        const char* message;
    };
    // An announced length of size + 1 can be refused before the body is read. A chunked body
    // announces none, so one byte too many shows up while reading, and one byte too few shows up
    // in the final comparison of size and digest.
    const Case cases[] = {
        {"announced length differs", fault(Fault::Kind::over_cap_with_length, 0, "", size + 1),
         "Rozmiar paczki nie zgadza się z API Temurin."},
        {"body runs past the size", fault(Fault::Kind::over_cap_chunked, 0, "", size + 1),
         "Pobrana paczka jest większa niż zadeklarowano."},
        {"body ends short", fault(Fault::Kind::over_cap_chunked, 0, "", size - 1),
         "Suma SHA-256 lub rozmiar paczki nie zgadzają się z API Temurin."},
        {"one byte changed", fault(Fault::Kind::wrong_bytes), "Suma SHA-256 lub rozmiar paczki nie zgadzają się z API Temurin."},
        {"not found", fault(Fault::Kind::status, 404), "Serwer Temurin zwrócił HTTP 404."},
    };
    for (const auto& c : cases) {
        java.world.clear_faults();
        java.world.set_fault(asset_host(), java.adoptium.asset_path(21), c.fault);
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error") << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
        // Neither a staging folder nor a runtime folder may outlive a refused package.
        EXPECT_TRUE(folder_names(dir()).empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir() / "installed.json")) << c.what;
    }
}

TEST_P(TemurinInstall, JudgesEveryRedirectHop) {
    const std::string link = java.adoptium.link_request_path(21);
    const std::string alt = settings().github_release_asset_host_alt;
    // The mirror serves the very same bytes, so size and digest fit and the redirect rule alone
    // decides.
    java.world.serve(alt, "/mirror/package.zip", java.adoptium.archive(21));
    constexpr const char* kRefused = "Odrzucono przekierowanie pobierania Temurin.";
    struct Case {
        const char* what;
        std::string location;
        const char* message;  // nullptr: installs
    };
    // Apart from "another host", each refused address has the right host and path, so it is
    // refused for its form. Port 443 is the https default and is still refused when written out.
    const Case cases[] = {
        {"the second asset host", "https://" + alt + "/mirror/package.zip", nullptr},
        {"another host", "https://downloads.evil.test/package.zip", kRefused},
        {"plain http", "http://" + asset_host() + java.adoptium.asset_path(21), kRefused},
        {"an explicit port", "https://" + asset_host() + ":443" + java.adoptium.asset_path(21), kRefused},
        {"a user name", "https://someone@" + asset_host() + java.adoptium.asset_path(21), kRefused},
        {"a password", "https://:secret@" + asset_host() + java.adoptium.asset_path(21), kRefused},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir());  // no installation to reuse
        java.world.clear_faults();
        java.world.set_fault(settings().github_host, link, fault(Fault::Kind::redirect, 302, c.location));
        const JavaStatus s = job(dir(), true);
        if (!c.message) {
            EXPECT_EQ(s.state, "ready") << c.what << ": " << s.message;
        } else {
            EXPECT_EQ(s.state, "error") << c.what;
            EXPECT_EQ(s.message, c.message) << c.what;
        }
    }
}

TEST_P(TemurinInstall, FollowsAtMostThreeHops) {
    const std::string host = asset_host();
    auto chain = [&](int hops) {
        java.world.clear_faults();
        java.world.set_fault(settings().github_host, java.adoptium.link_request_path(21),
                             fault(Fault::Kind::redirect, 302, "https://" + host + "/hop1"));
        // Hop i leads to hop i + 1, and the last one to the package. With hops = 4 the loop sets
        // /hop1 to /hop2, /hop2 to /hop3 and /hop3 to the package; with the link's own redirect
        // that makes four, one more than is followed.
        for (int i = 1; i < hops; ++i) {
            const std::string next = i + 1 < hops ? "/hop" + std::to_string(i + 1) : java.adoptium.asset_path(21);
            java.world.set_fault(host, "/hop" + std::to_string(i), fault(Fault::Kind::redirect, 307, "https://" + host + next));
        }
        return job(dir(), true);
    };
    // link -> hop1 -> hop2 -> package: three redirects.
    EXPECT_EQ(chain(3).state, "ready");
    // Without this the installation from the first chain would match and be kept, and the longer
    // chain would not be requested at all.
    std::filesystem::remove_all(dir());
    const JavaStatus four = chain(4);
    EXPECT_EQ(four.state, "error");
    EXPECT_EQ(four.message, "Odrzucono przekierowanie pobierania Temurin.");
}

TEST_P(TemurinInstall, TheApiRequestFollowsTheSameRule) {
    java.world.set_fault(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot",
                         fault(Fault::Kind::redirect, 302, "https://api.evil.test/v3/assets/latest/21/hotspot"));
    JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.message, "Odrzucono przekierowanie pobierania Temurin.");
    // This replaces the redirect set above for the same host and path, so no clear_faults() is
    // needed.
    java.world.set_fault(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot", fault(Fault::Kind::status, 503));
    s = job(dir(), true);
    EXPECT_EQ(s.message, "Serwer Temurin zwrócił HTTP 503.");
}

TEST_P(TemurinInstall, ReadsAnApiAnswerOfAtMost2MiB) {
    const std::string answer = java.adoptium.api_answer(21).dump();
    // Padding with spaces keeps the JSON valid. The cap is 2 * 1024 * 1024 = 2,097,152 bytes and
    // that size itself is accepted; one byte more is refused below.
    java.adoptium.use_answer_text(21, answer + std::string(2'097'152 - answer.size(), ' '));
    java.adoptium.serve();
    const JavaStatus at_cap = job(dir(), true);
    EXPECT_EQ(at_cap.state, "ready") << at_cap.message;
    java.adoptium.use_answer_text(21, answer + std::string(2'097'153 - answer.size(), ' '));
    java.adoptium.serve();
    // The runtime from the first job is still installed, yet the job fails, because the API answer
    // is read before an installation can be matched against it.
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Odpowiedź API jest zbyt duża.");
}

TEST_P(TemurinInstall, CancelDuringTheDownloadLeavesNothing) {
    // A stalled answer keeps the download open after its first bytes, so the job cannot finish
    // before it is cancelled.
    java.world.set_fault(asset_host(), java.adoptium.asset_path(21), fault(Fault::Kind::stall));
    JavaStatus finished;
    std::thread worker([&] { finished = job(dir(), true); });
    // Waits for up to 2,000 polls of 5 ms, about 10 seconds. If the state is not seen by then the
    // test cancels anyway and the checks below decide.
    for (int i = 0; i < 2000; ++i) {
        const JavaStatus s = java_status_snapshot(dir());
        if (s.state == "downloading" && s.bytes_done > 0) break;
        std::this_thread::sleep_for(5ms);
    }
    java_cancel_flag() = true;
    // Joining before the stall is released shows that cancelling does not wait for the server to
    // send more. The join also makes it safe to read `finished`, which the worker writes.
    worker.join();
    java.world.release_stalls();
    EXPECT_EQ(finished.state, "cancelled");
    EXPECT_EQ(finished.message, "Anulowano operację Java.");
    EXPECT_GT(finished.bytes_done, 0u);
    EXPECT_TRUE(folder_names(dir()).empty());
    EXPECT_FALSE(java_running_flag().load());
}

// Pads to exactly `total` entries, the added folder included: 20 entries padded to 3,000 gain one
// folder and 2,979 one-byte files. The total must exceed the starting count, since the folder is
// added in any case.
std::vector<ArchiveEntry> padded_entries(std::vector<ArchiveEntry> entries, const std::string& root, std::size_t total) {
    entries.push_back(entry(root + "/lib/pad/", "", 040755));
    for (std::size_t i = 0; entries.size() < total; ++i) {
        entries.push_back(entry(root + "/lib/pad/f" + std::to_string(i), "x", 0100644));
    }
    return entries;
}

TEST_P(TemurinInstall, CancelDuringTheExtractionLeavesNothing) {
    // Thousands of small files keep the extraction going long enough for the 1 ms polling to catch
    // it part way.
    publish_newer([](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3000); });
    JavaStatus finished;
    std::thread worker([&] { finished = job(dir(), true); });
    for (int i = 0; i < 4000; ++i) {
        const JavaStatus s = java_status_snapshot(dir());
        if (s.state == "extracting" && s.files_done >= 20) break;
        std::this_thread::sleep_for(1ms);
    }
    java_cancel_flag() = true;
    worker.join();
    EXPECT_EQ(finished.state, "cancelled");
    // Shows that the cancel took effect in the middle of the extraction and not after its last
    // file.
    EXPECT_LT(finished.files_done, finished.files_total);
    EXPECT_TRUE(folder_names(dir()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir() / "installed.json"));
}

TEST_P(TemurinInstall, ExtractsTheLargestArchive) {
    // 3,500 is the highest entry count accepted; the archive of 3,501 entries is refused in the
    // hostile cases below. Folders and links count towards it.
    publish_newer([](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3500); });
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.state, "ready") << s.message;
    // Neither the folder entries nor the links left out are listed.
    const auto& entries = java.adoptium.release(21).entries;
    const auto folders = std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.name.ends_with('/'); });
    // The tar release itself carries two links that are not copied, lib/server/cacerts and
    // legal/java.logging/ADDITIONAL. They count as archive entries but do not reach the receipt.
    const std::size_t left_out = is_zip() ? 0 : 2;
    EXPECT_EQ(installed_receipt().files.size(), 3500u - static_cast<std::size_t>(folders) - left_out);
}

// An end-of-directory record alone is the smallest ZIP: 4 signature bytes and 18 zero bytes, 22 in
// all. The explicit length 4 fixes how much of the literal is taken.
std::string empty_zip() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

TEST_P(TemurinInstall, AHostileArchiveIsRefusedAndTheEarlierRuntimeStays) {
    install_ok();
    const std::vector<std::string> runtime_before = folder_names(dir());
    const std::string receipt_before = read_file(dir() / "installed.json");
    using Edit = std::function<void(std::vector<ArchiveEntry>&, const std::string& root)>;
    // The root folder's name is known only once the release is published, so "@" stands for it
    // until the edit runs. The name must contain an "@": without one, find returns npos and
    // replace throws.
    auto add = [](ArchiveEntry e) -> Edit {
        return [e](auto& entries, const auto& root) {
            ArchiveEntry copy = e;
            copy.name = std::string(copy.name).replace(copy.name.find("@"), 1, root);
            entries.push_back(copy);
        };
    };
    // Uses the name exactly as given, with no root in front, for entries that lie outside the root
    // folder.
    auto last = [](const char* name, std::uint32_t mode = 0100644) -> Edit {
        return [=](auto& entries, const auto&) { entries.push_back(entry(name, "evil", mode)); };
    };
    struct Case {
        const char* what;
        Edit edit;
        const char* message;
        bool zip_only = false;
    };
    // Each edit breaks one rule, and the message shows which rule caught it. lib/EMPTY.cfg
    // collides with lib/empty.cfg because names are compared without case, and 268,435,457 is 256
    // * 1024 * 1024 + 1, one byte over the limit for an entry.
    const Case cases[] = {
        {"a parent-folder piece", add(entry("@/../../evil.txt", "evil", 0100644)), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"an absolute path", last("/tmp/nolt-evil.txt"), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"a backslash", add(entry("@\\bin\\evil.exe", "evil", 0100644)), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"a symbolic link", add(entry("@/bin/link", "/etc/passwd", 0120777)), "Archiwum zawiera niedozwolony typ wpisu.",
         true},
        {"a FIFO", add(entry("@/bin/fifo", "", 010644)), "Archiwum zawiera niedozwolony typ wpisu."},
        {"a case collision", add(entry("@/lib/EMPTY.cfg", "evil", 0100755)),
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"an entry over 256 MiB", add(entry("@/lib/huge", "small", 0100644, 268'435'457u)),
         "Wpis archiwum przekracza limit rozmiaru.", true},
        {"an entry outside the root", last("elsewhere/evil.txt"), "Nieprawidłowy katalog główny archiwum."},
        {"a name unsafe below the root", add(entry("@/lib/bad name.txt", "x", 0100644)),
         "Odrzucono niebezpieczną ścieżkę w archiwum Java."},
        {"a wrong release file",
         [](auto& entries, const auto& root) {
             for (auto& e : entries) {
                 // JAVA_VERSION keeps the 21.0.4 that was published while IMPLEMENTOR names
                 // somebody else, so a fitting version is not enough.
                 if (e.name == root + "/release") e.data = "IMPLEMENTOR=\"Somebody\"\nJAVA_VERSION=\"21.0.4\"\n";
             }
         },
         "Rozpakowana Java nie zgadza się z wymaganym wydaniem Temurin."},
        {"no java executable",
         [this](auto& entries, const auto& root) {
             std::erase_if(entries, [&](const ArchiveEntry& e) { return e.name == root + "/" + java_executable(); });
         },
         "Niekompletny zapis instalacji Java."},
        {"3,501 entries", [](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3501); },
         "Nieprawidłowa liczba plików w archiwum."},
    };
    for (const auto& c : cases) {
        if (c.zip_only && !is_zip()) continue;
        // A newer release does not match the installed one, so the job has to fetch and open the
        // edited package.
        publish_newer(c.edit);
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error") << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
        EXPECT_EQ(folder_names(dir()), runtime_before) << c.what;
        EXPECT_EQ(read_file(dir() / "installed.json"), receipt_before) << c.what;
        // The absolute name among the cases would create this very file if it were used as it
        // stands.
        EXPECT_FALSE(std::filesystem::exists("/tmp/nolt-evil.txt")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir().parent_path().parent_path() / "evil.txt")) << c.what;
    }
    // The earlier runtime still checks out.
    EXPECT_EQ(job(dir(), false).state, "ready");
}

TEST_F(ZipPackageInstall, AnEntryLongerThanDeclaredIsRefused) {
    // Stored and compressed entries are read in different ways, so the length has to be enforced
    // for both.
    for (bool compress : {false, true}) {
        publish_newer([&](auto& entries, const auto& root) {
            // 1,000 bytes lie behind a recorded size of 10. The recorded size is thus a limit to
            // hold the real data against.
            ArchiveEntry liar = entry(root + "/lib/liar", std::string(1000, 'z'), 0100644, 10u);
            liar.compress = compress;
            entries.push_back(liar);
        });
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error");
        EXPECT_EQ(s.message, "Nieprawidłowy rozmiar wpisu ZIP.") << compress;
        EXPECT_TRUE(folder_names(dir()).empty());
    }
}

TEST_F(ZipPackageInstall, AnEntryShorterThanDeclaredIsRefused) {
    for (bool compress : {false, true}) {
        publish_newer([&](auto& entries, const auto& root) {
            // The reverse of the test above: 2,000 bytes are recorded and 1,000 are there.
            ArchiveEntry liar = entry(root + "/lib/liar", std::string(1000, 'z'), 0100644, 2000u);
            liar.compress = compress;
            entries.push_back(liar);
        });
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error");
        // A stored entry's data is bounded by its recorded sizes, so the reader
        // itself finds the lie; an inflated one ends short.
        EXPECT_EQ(s.message, compress ? "Niepełne rozpakowanie pliku Java." : "Zip archive inconsistent") << compress;
        EXPECT_TRUE(folder_names(dir()).empty());
    }
}

TEST_P(TemurinInstall, AnEntryThatIsOnlyTheRootNameIsRefused) {
    // The assignment drops the usual entries and leaves one regular file named like the root
    // folder, so nothing lies below the root.
    publish_newer([](auto& entries, const auto& root) { entries = {entry(root, "not a folder", 0100644)}; });
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.message, "Nieprawidłowy katalog główny archiwum.");
}

TEST_P(TemurinInstall, AnArchiveWithoutEntriesIsRefused) {
    // The job gets as far as counting entries, so the served answer has to carry the size and
    // digest of these replaced bytes.
    java.adoptium.use_archive(21, is_zip() ? empty_zip() : fakeworld::make_tar_gz({}));
    java.adoptium.serve();
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.message, "Nieprawidłowa liczba plików w archiwum.");
    EXPECT_TRUE(folder_names(dir()).empty());
}

TEST_P(TemurinInstall, AnArchiveOfAnotherFormGivesTheReadersText) {
    // The other system's package is no more readable than random bytes.
    const std::vector<ArchiveEntry> one = {entry("x/", "", 040755)};
    for (const std::string& bytes : {std::string("this is not an archive"),
                                     is_zip() ? fakeworld::make_tar_gz(one) : fakeworld::make_zip(one)}) {
        java.adoptium.use_archive(21, bytes);
        java.adoptium.serve();
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error");
        // These texts come from the archive reader and are passed on as they are, unlike the job's
        // own Polish messages.
        EXPECT_EQ(s.message, is_zip() ? "Not a zip archive" : "Unrecognized archive format");
        EXPECT_TRUE(folder_names(dir()).empty());
    }
}

TEST_P(TemurinInstall, AFailedTestAfterPlacementKeepsTheEarlierReceipt) {
    install_ok();
    const std::string receipt_before = read_file(dir() / "installed.json");
    // The empty edit gives a sound newer release, so download and extraction succeed and the
    // failure comes from running java.
    publish_newer([](auto&, const auto&) {});
    // Set after the first install, whose own java test had to pass.
    java.adoptium.set_java_mode(FakeJavaMode::no_marker);
    const JavaStatus s = job(dir(), true);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Test java -version nie potwierdził działania wymaganej Java.");
    // The new runtime folder was moved into place, but installed.json still
    // names the earlier one.
    EXPECT_EQ(folder_names(dir()).size(), 2u);
    // installed.json must be written after the java test; written earlier, it would now name a
    // runtime that failed.
    EXPECT_EQ(read_file(dir() / "installed.json"), receipt_before);
}

// The target goes into link_target, with no data of its own. A hard link has the same mode and
// differs by its flag.
ArchiveEntry link(std::string name, std::string target, bool hard = false) {
    ArchiveEntry e = entry(std::move(name), "", 0120777);
    e.link_target = std::move(target);
    e.hard_link = hard;
    return e;
}

TEST_F(TarPackageInstall, LinksToFilesInsideTheRootBecomeCopiesAndOthersAreLeftOut) {
    std::string root;
    publish_newer([&](auto& entries, const auto& r) {
        root = r;
        entries.push_back(entry(r + "/lib/tools/", "", 040755));
        // A hard link's target is counted from the top of the archive, so it has to include the
        // root folder.
        entries.push_back(link(r + "/lib/tools/hard-release", r + "/release", true));
        // From lib/tools three steps up reach the top of the archive, just outside the root
        // folder, and the path then comes back in. Where the link ends decides, so it is copied.
        entries.push_back(link(r + "/lib/tools/back-in", "../../../" + r + "/lib/empty.cfg"));
        entries.push_back(link(r + "/lib/tools/launcher", "../../bin/java"));
        entries.push_back(link(r + "/lib/tools/to-a-folder", "../../bin"));
        // The target is itself a link. Chains are not followed, so this one is left out even
        // though the link it names becomes a file.
        entries.push_back(link(r + "/lib/tools/to-a-link", "../server/libjsig.so"));
        entries.push_back(link(r + "/lib/tools/to-nothing", "../missing.so"));
        entries.push_back(link(r + "/lib/tools/hard-outside", "elsewhere/release", true));
    });
    const JavaStatus s = job(dir(), true);
    ASSERT_EQ(s.state, "ready") << s.message;
    // Links that are left out must not hold the counter below its total.
    EXPECT_EQ(s.files_done, s.files_total);
    const Receipt r = installed_receipt();
    const std::filesystem::path runtime = dir() / r.folder;
    const std::pair<const char*, const char*> copies[] = {
        {"legal/java.logging/LICENSE", "legal/java.base/LICENSE"},
        {"lib/server/libjsig.so", "lib/libjvm.so"},
        {"lib/tools/hard-release", "release"},
        {"lib/tools/back-in", "lib/empty.cfg"},
        {"lib/tools/launcher", "bin/java"},
    };
    for (const auto& [copy, original] : copies) {
        EXPECT_FALSE(std::filesystem::is_symlink(runtime / copy)) << copy;
        EXPECT_TRUE(std::filesystem::is_regular_file(runtime / copy)) << copy;
        EXPECT_EQ(read_file(runtime / copy), read_file(runtime / original)) << copy;
        // A copy has its file's mode, not the link's.
        struct stat copy_stat{}, original_stat{};
        ASSERT_EQ(::stat((runtime / copy).c_str(), &copy_stat), 0);
        ASSERT_EQ(::stat((runtime / original).c_str(), &original_stat), 0);
        EXPECT_EQ(copy_stat.st_mode & 0777, original_stat.st_mode & 0777) << copy;
        const auto listed = std::find_if(r.files.begin(), r.files.end(), [&](const auto& f) { return f.path == copy; });
        ASSERT_NE(listed, r.files.end()) << copy;
        // The receipt lists a copy as a file in its own right, with the digest of the contents it
        // was given.
        EXPECT_EQ(listed->sha256, sha256_hex(read_file(runtime / original))) << copy;
    }
    for (const char* left_out : {"lib/server/cacerts", "legal/java.logging/ADDITIONAL", "lib/tools/to-a-folder",
                                 "lib/tools/to-a-link", "lib/tools/to-nothing", "lib/tools/hard-outside"}) {
        // symlink_status does not follow links, so a link left dangling on disk would be found
        // here too; a plain exists() would miss it.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(runtime / left_out))) << left_out;
        EXPECT_TRUE(std::none_of(r.files.begin(), r.files.end(), [&](const auto& f) { return f.path == left_out; }))
            << left_out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir() / "outside.txt"));
}

TEST_F(TarPackageInstall, NothingIsWrittenThroughALink) {
    install_ok();
    const std::vector<std::string> runtime_before = folder_names(dir());
    struct Case {
        const char* what;
        std::function<std::vector<ArchiveEntry>(const std::string& root)> extra;
        const char* message;
    };
    // A link's own name goes through the same path and collision checks as a file's, whatever its
    // target. LIB/empty.cfg collides with lib/empty.cfg by case alone, and the last case is
    // refused for its parent steps.
    const Case cases[] = {
        {"a file below a link to a folder outside",
         [](const std::string& r) {
             // The link comes first on purpose: were it created on disk, the next entry would be
             // written through it into /tmp. Its name counts as taken by something other than a
             // folder, so the entry below it collides.
             return std::vector<ArchiveEntry>{link(r + "/lib/out", "/tmp"), entry(r + "/lib/out/nolt-evil.txt", "evil", 0100644)};
         },
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"a file below a link to a folder inside",
         [](const std::string& r) {
             // A target inside the root makes no difference; otherwise an entry could land in bin
             // under another name.
             return std::vector<ArchiveEntry>{link(r + "/lib/in", "../bin"), entry(r + "/lib/in/evil", "evil", 0100644)};
         },
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"a link named like a file but for case",
         [](const std::string& r) { return std::vector<ArchiveEntry>{link(r + "/LIB/empty.cfg", "../release")}; },
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"a link with an unsafe name",
         [](const std::string& r) { return std::vector<ArchiveEntry>{link(r + "/lib/../../evil", "release")}; },
         "Archiwum zawiera niedozwoloną ścieżkę."},
    };
    for (const auto& c : cases) {
        publish_newer([&](auto& entries, const auto& r) {
            // The loop keeps the returned vector alive until it ends, so its entries can be moved
            // out.
            for (auto& e : c.extra(r)) entries.push_back(std::move(e));
        });
        const JavaStatus s = job(dir(), true);
        EXPECT_EQ(s.state, "error") << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
        // The refused package leaves no new folder beside the runtime installed at the start.
        EXPECT_EQ(folder_names(dir()), runtime_before) << c.what;
        EXPECT_FALSE(std::filesystem::exists("/tmp/nolt-evil.txt")) << c.what;
    }
}

}  // namespace
}  // namespace nolt::java_runtime
