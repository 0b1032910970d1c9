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
using fakeworld::ZipEntry;
using testing::folder_names;
using testing::JavaWorld;
using nolt::testing::read_file;
using testing::run_job;

Fault fault(Fault::Kind kind, int status = 500, std::string location = "", std::uint64_t bytes = 0) {
    Fault f;
    f.kind = kind;
    f.status = status;
    f.location = std::move(location);
    f.bytes = bytes;
    return f;
}

ZipEntry entry(std::string name, std::string data, std::uint32_t mode,
               std::optional<std::uint32_t> declared_size = std::nullopt) {
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.unix_mode = mode;
    e.declared_size = declared_size;
    return e;
}

class TemurinInstall : public ::testing::Test {
protected:
    void SetUp() override { java.adoptium.serve(); }

    std::filesystem::path dir(int major = 21) const { return java.java_dir(major); }
    std::string asset_host() const { return settings().github_release_asset_host; }
    std::size_t package_requests(int major = 21) const {
        return java.world.count_requests(asset_host(), java.adoptium.asset_path(major));
    }
    Receipt installed_receipt(int major = 21) const { return **read_java_receipt(dir(major)); }

    // Installs the published release and expects success.
    void install_ok(int major = 21) {
        const JavaStatus s = run_job(dir(major), true);
        ASSERT_EQ(s.state, "ready") << s.message;
    }

    // A newer Java 21 release whose archive is changed by `edit`.
    void publish_newer(const std::function<void(std::vector<ZipEntry>&, const std::string& root)>& edit) {
        auto& r = java.adoptium.publish(21, "jdk-21.0.4+7", "21.0.4+7-LTS", "21.0.4");
        edit(r.entries, r.root());
        java.adoptium.serve();
    }

    JavaWorld java;
};

TEST_F(TemurinInstall, InstallsTheRuntimeOfEachMajor) {
    for (int major : {8, 17, 21}) {
        const auto& release = java.adoptium.release(major);
        const JavaStatus s = run_job(dir(major), true);
        ASSERT_EQ(s.state, "ready") << major << ": " << s.message;
        EXPECT_EQ(s.version, release.openjdk_version);
        EXPECT_EQ(s.archive_sha256, sha256_hex(java.adoptium.archive(major)));
        EXPECT_EQ(s.bytes_total, java.adoptium.archive(major).size());
        EXPECT_EQ(s.bytes_done, s.bytes_total);
        EXPECT_EQ(s.files_done, s.files_total);

        const Receipt r = installed_receipt(major);
        EXPECT_EQ(r.release, release.release_name);
        EXPECT_TRUE(r.folder.starts_with(release.release_name + "-")) << r.folder;
        // Only the runtime folder stays; the staging folder is gone.
        EXPECT_EQ(folder_names(dir(major)), std::vector<std::string>{r.folder});
        EXPECT_EQ(s.installed_path, (dir(major) / r.folder / "bin" / "java.exe").string());

        // Every file entry is listed, below the root folder, with its size.
        std::vector<std::string> listed;
        for (const auto& f : r.files) listed.push_back(f.path);
        std::vector<std::string> expected;
        for (const auto& e : release.entries) {
            if (!e.name.ends_with('/')) expected.push_back(e.name.substr(release.root().size() + 1));
        }
        EXPECT_EQ(listed, expected);
        struct stat st{};
        ASSERT_EQ(::stat((dir(major) / r.folder / "bin" / "java.exe").c_str(), &st), 0);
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

TEST_F(TemurinInstall, AMatchingVerifiedInstallationIsKept) {
    install_ok();
    const auto before = folder_names(dir());
    const std::string receipt = read_file(dir() / "installed.json");
    java.world.clear_requests();
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.state, "ready") << s.message;
    EXPECT_EQ(package_requests(), 0u);
    EXPECT_EQ(java.world.count_requests(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot"), 1u);
    EXPECT_EQ(folder_names(dir()), before);
    EXPECT_EQ(read_file(dir() / "installed.json"), receipt);
    EXPECT_EQ(s.bytes_total, java.adoptium.archive(21).size());
}

TEST_F(TemurinInstall, AMatchingInstallationThatFailsItsCheckIsDownloadedAgain) {
    install_ok();
    const Receipt first = installed_receipt();
    nolt::testing::write_file(dir() / first.folder / "lib" / "modules", "tampered");
    install_ok();
    const Receipt second = installed_receipt();
    EXPECT_NE(second.folder, first.folder);
    EXPECT_EQ(package_requests(), 2u);
    // The earlier runtime folder is left where it was.
    EXPECT_EQ(folder_names(dir()).size(), 2u);
}

TEST_F(TemurinInstall, ACheckVerifiesWithoutDownloading) {
    install_ok();
    java.world.clear_requests();
    JavaStatus s = run_job(dir(), false);
    EXPECT_EQ(s.state, "ready") << s.message;
    EXPECT_TRUE(java.world.requests().empty());

    nolt::testing::write_file(dir() / installed_receipt().folder / "legal" / "java.base" / "LICENSE", "changed text");
    s = run_job(dir(), false);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Brakuje pliku Java lub ma zły rozmiar: legal/java.base/LICENSE");
}

TEST_F(TemurinInstall, ACheckWithoutInstallationFails) {
    const JavaStatus s = run_job(dir(17), false);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Nie znaleziono instalacji Java NOLT.");
    EXPECT_FALSE(java_running_flag().load());
}

TEST_F(TemurinInstall, RefusesAPackageThatDiffersFromTheAnswer) {
    const std::uint64_t size = java.adoptium.archive(21).size();
    struct Case {
        const char* what;
        Fault fault;
        const char* message;
    };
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
        const JavaStatus s = run_job(dir(), true);
        EXPECT_EQ(s.state, "error") << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
        EXPECT_TRUE(folder_names(dir()).empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir() / "installed.json")) << c.what;
    }
}

TEST_F(TemurinInstall, JudgesEveryRedirectHop) {
    const std::string link = java.adoptium.link_request_path(21);
    const std::string alt = settings().github_release_asset_host_alt;
    java.world.serve(alt, "/mirror/package.zip", java.adoptium.archive(21));
    constexpr const char* kRefused = "Odrzucono przekierowanie pobierania Temurin.";
    struct Case {
        const char* what;
        std::string location;
        const char* message;  // nullptr: installs
    };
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
        const JavaStatus s = run_job(dir(), true);
        if (!c.message) {
            EXPECT_EQ(s.state, "ready") << c.what << ": " << s.message;
        } else {
            EXPECT_EQ(s.state, "error") << c.what;
            EXPECT_EQ(s.message, c.message) << c.what;
        }
    }
}

TEST_F(TemurinInstall, FollowsAtMostThreeHops) {
    const std::string host = asset_host();
    auto chain = [&](int hops) {
        java.world.clear_faults();
        java.world.set_fault(settings().github_host, java.adoptium.link_request_path(21),
                             fault(Fault::Kind::redirect, 302, "https://" + host + "/hop1"));
        for (int i = 1; i < hops; ++i) {
            const std::string next = i + 1 < hops ? "/hop" + std::to_string(i + 1) : java.adoptium.asset_path(21);
            java.world.set_fault(host, "/hop" + std::to_string(i), fault(Fault::Kind::redirect, 307, "https://" + host + next));
        }
        return run_job(dir(), true);
    };
    // link -> hop1 -> hop2 -> package: three redirects.
    EXPECT_EQ(chain(3).state, "ready");
    std::filesystem::remove_all(dir());
    const JavaStatus four = chain(4);
    EXPECT_EQ(four.state, "error");
    EXPECT_EQ(four.message, "Odrzucono przekierowanie pobierania Temurin.");
}

TEST_F(TemurinInstall, TheApiRequestFollowsTheSameRule) {
    java.world.set_fault(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot",
                         fault(Fault::Kind::redirect, 302, "https://api.evil.test/v3/assets/latest/21/hotspot"));
    JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.message, "Odrzucono przekierowanie pobierania Temurin.");
    java.world.set_fault(settings().adoptium_api_host, "/v3/assets/latest/21/hotspot", fault(Fault::Kind::status, 503));
    s = run_job(dir(), true);
    EXPECT_EQ(s.message, "Serwer Temurin zwrócił HTTP 503.");
}

TEST_F(TemurinInstall, ReadsAnApiAnswerOfAtMost2MiB) {
    const std::string answer = java.adoptium.api_answer(21).dump();
    java.adoptium.use_answer_text(21, answer + std::string(2'097'152 - answer.size(), ' '));
    java.adoptium.serve();
    const JavaStatus at_cap = run_job(dir(), true);
    EXPECT_EQ(at_cap.state, "ready") << at_cap.message;
    java.adoptium.use_answer_text(21, answer + std::string(2'097'153 - answer.size(), ' '));
    java.adoptium.serve();
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Odpowiedź API jest zbyt duża.");
}

TEST_F(TemurinInstall, CancelDuringTheDownloadLeavesNothing) {
    java.world.set_fault(asset_host(), java.adoptium.asset_path(21), fault(Fault::Kind::stall));
    JavaStatus finished;
    std::thread job([&] { finished = run_job(dir(), true); });
    for (int i = 0; i < 2000; ++i) {
        const JavaStatus s = java_status_snapshot(dir());
        if (s.state == "downloading" && s.bytes_done > 0) break;
        std::this_thread::sleep_for(5ms);
    }
    java_cancel_flag() = true;
    job.join();
    java.world.release_stalls();
    EXPECT_EQ(finished.state, "cancelled");
    EXPECT_EQ(finished.message, "Anulowano operację Java.");
    EXPECT_GT(finished.bytes_done, 0u);
    EXPECT_TRUE(folder_names(dir()).empty());
    EXPECT_FALSE(java_running_flag().load());
}

std::vector<ZipEntry> padded_entries(std::vector<ZipEntry> entries, const std::string& root, std::size_t total) {
    entries.push_back(entry(root + "/lib/pad/", "", 040755));
    for (std::size_t i = 0; entries.size() < total; ++i) {
        entries.push_back(entry(root + "/lib/pad/f" + std::to_string(i), "x", 0100644));
    }
    return entries;
}

TEST_F(TemurinInstall, CancelDuringTheExtractionLeavesNothing) {
    publish_newer([](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3000); });
    JavaStatus finished;
    std::thread job([&] { finished = run_job(dir(), true); });
    for (int i = 0; i < 4000; ++i) {
        const JavaStatus s = java_status_snapshot(dir());
        if (s.state == "extracting" && s.files_done >= 20) break;
        std::this_thread::sleep_for(1ms);
    }
    java_cancel_flag() = true;
    job.join();
    EXPECT_EQ(finished.state, "cancelled");
    EXPECT_LT(finished.files_done, finished.files_total);
    EXPECT_TRUE(folder_names(dir()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir() / "installed.json"));
}

TEST_F(TemurinInstall, ExtractsTheLargestArchive) {
    publish_newer([](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3500); });
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.state, "ready") << s.message;
    EXPECT_EQ(installed_receipt().files.size(), 3500u - 7u);  // the folder entries are not listed
}

std::string empty_zip() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

TEST_F(TemurinInstall, AHostileArchiveIsRefusedAndTheEarlierRuntimeStays) {
    install_ok();
    const std::vector<std::string> runtime_before = folder_names(dir());
    const std::string receipt_before = read_file(dir() / "installed.json");
    using Edit = std::function<void(std::vector<ZipEntry>&, const std::string& root)>;
    auto add = [](ZipEntry e) -> Edit {
        return [e](auto& entries, const auto& root) {
            ZipEntry copy = e;
            copy.name = std::string(copy.name).replace(copy.name.find("@"), 1, root);
            entries.push_back(copy);
        };
    };
    auto last = [](const char* name, std::uint32_t mode = 0100644) -> Edit {
        return [=](auto& entries, const auto&) { entries.push_back(entry(name, "evil", mode)); };
    };
    struct Case {
        const char* what;
        Edit edit;
        const char* message;
    };
    const Case cases[] = {
        {"a parent-folder piece", add(entry("@/../../evil.txt", "evil", 0100644)), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"an absolute path", last("/tmp/nolt-evil.txt"), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"a backslash", add(entry("@\\bin\\evil.exe", "evil", 0100644)), "Archiwum zawiera niedozwoloną ścieżkę."},
        {"a symbolic link", add(entry("@/bin/link", "/etc/passwd", 0120777)), "Archiwum zawiera niedozwolony typ wpisu."},
        {"a FIFO", add(entry("@/bin/fifo", "", 010644)), "Archiwum zawiera niedozwolony typ wpisu."},
        {"a case collision", add(entry("@/bin/JAVA.exe", "evil", 0100755)),
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"an entry over 256 MiB", add(entry("@/lib/huge", "small", 0100644, 268'435'457u)),
         "Wpis archiwum przekracza limit rozmiaru."},
        {"an entry outside the root", last("elsewhere/evil.txt"), "Nieprawidłowy katalog główny archiwum."},
        {"a name unsafe below the root", add(entry("@/lib/bad name.txt", "x", 0100644)),
         "Odrzucono niebezpieczną ścieżkę w archiwum Java."},
        {"a wrong release file",
         [](auto& entries, const auto& root) {
             for (auto& e : entries) {
                 if (e.name == root + "/release") e.data = "IMPLEMENTOR=\"Somebody\"\nJAVA_VERSION=\"21.0.4\"\n";
             }
         },
         "Rozpakowana Java nie zgadza się z wymaganym wydaniem Temurin."},
        {"no java.exe",
         [](auto& entries, const auto& root) {
             std::erase_if(entries, [&](const ZipEntry& e) { return e.name == root + "/bin/java.exe"; });
         },
         "Niekompletny zapis instalacji Java."},
        {"3,501 entries", [](auto& entries, const auto& root) { entries = padded_entries(entries, root, 3501); },
         "Nieprawidłowa liczba plików w archiwum."},
    };
    for (const auto& c : cases) {
        publish_newer(c.edit);
        const JavaStatus s = run_job(dir(), true);
        EXPECT_EQ(s.state, "error") << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
        EXPECT_EQ(folder_names(dir()), runtime_before) << c.what;
        EXPECT_EQ(read_file(dir() / "installed.json"), receipt_before) << c.what;
        EXPECT_FALSE(std::filesystem::exists("/tmp/nolt-evil.txt")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir().parent_path().parent_path() / "evil.txt")) << c.what;
    }
    // The earlier runtime still checks out.
    EXPECT_EQ(run_job(dir(), false).state, "ready");
}

TEST_F(TemurinInstall, AnEntryLongerThanDeclaredIsRefused) {
    for (bool compress : {false, true}) {
        publish_newer([&](auto& entries, const auto& root) {
            ZipEntry liar = entry(root + "/lib/liar", std::string(1000, 'z'), 0100644, 10u);
            liar.compress = compress;
            entries.push_back(liar);
        });
        const JavaStatus s = run_job(dir(), true);
        EXPECT_EQ(s.state, "error");
        EXPECT_EQ(s.message, "Nieprawidłowy rozmiar wpisu ZIP.") << compress;
        EXPECT_TRUE(folder_names(dir()).empty());
    }
}

TEST_F(TemurinInstall, AnEntryShorterThanDeclaredIsRefused) {
    for (bool compress : {false, true}) {
        publish_newer([&](auto& entries, const auto& root) {
            ZipEntry liar = entry(root + "/lib/liar", std::string(1000, 'z'), 0100644, 2000u);
            liar.compress = compress;
            entries.push_back(liar);
        });
        const JavaStatus s = run_job(dir(), true);
        EXPECT_EQ(s.state, "error");
        // A stored entry's data is bounded by its recorded sizes, so the reader
        // itself finds the lie; an inflated one ends short.
        EXPECT_EQ(s.message, compress ? "Niepełne rozpakowanie pliku Java." : "Zip archive inconsistent") << compress;
        EXPECT_TRUE(folder_names(dir()).empty());
    }
}

TEST_F(TemurinInstall, AnEntryThatIsOnlyTheRootNameIsRefused) {
    publish_newer([](auto& entries, const auto& root) { entries = {entry(root, "not a folder", 0100644)}; });
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.message, "Nieprawidłowy katalog główny archiwum.");
}

TEST_F(TemurinInstall, AnArchiveWithoutEntriesIsRefused) {
    java.adoptium.use_archive(21, empty_zip());
    java.adoptium.serve();
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.message, "Nieprawidłowa liczba plików w archiwum.");
    EXPECT_TRUE(folder_names(dir()).empty());
}

TEST_F(TemurinInstall, AnArchiveThatIsNoZipGivesTheReadersText) {
    java.adoptium.use_archive(21, "this is not a zip archive");
    java.adoptium.serve();
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Not a zip archive");
}

TEST_F(TemurinInstall, AFailedTestAfterPlacementKeepsTheEarlierReceipt) {
    install_ok();
    const std::string receipt_before = read_file(dir() / "installed.json");
    publish_newer([](auto&, const auto&) {});
    java.adoptium.set_java_mode(FakeJavaMode::no_marker);
    const JavaStatus s = run_job(dir(), true);
    EXPECT_EQ(s.state, "error");
    EXPECT_EQ(s.message, "Test java -version nie potwierdził działania wymaganej Java.");
    // The new runtime folder was moved into place, but installed.json still
    // names the earlier one.
    EXPECT_EQ(folder_names(dir()).size(), 2u);
    EXPECT_EQ(read_file(dir() / "installed.json"), receipt_before);
}

}  // namespace
}  // namespace nolt::java_runtime
