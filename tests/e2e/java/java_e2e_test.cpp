// The managed Java runtime end to end: the real core in nolt-harness, the
// page's commands on its standard input, Adoptium, GitHub and the release
// assets played by the fake world.
#include "core/digest.hpp"
#include "e2e/harness_driver.hpp"
#include "fakeworld/adoptium_world.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

namespace nolt::e2e {
namespace {

using fakeworld::AdoptiumWorld;
using fakeworld::Fault;
using fakeworld::FakeWorld;
using fakeworld::ArchiveEntry;
using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using nolt::testing::read_file;

// Exercises the Java runtime commands against a fake release service, with a new harness, fake
// world and data folder for each test. SetUp serves the releases and starts the process; a test
// then starts, checks or cancels work and follows it by polling the Java status, the queue or
// both. The two use different words for success: the status says "ready", the job "done". Outcomes
// are judged by state, message, the receipt installed.json and the names left in the runtime
// folder. A changed release is served again before the next start.
ArchiveEntry entry(std::string name, std::string data, std::uint32_t mode) {
    ArchiveEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    // The mode carries the file type as well as the permissions: 0100644 is a regular file, 040755
    // a directory, 0120777 a symbolic link and 020644 a character device.
    e.unix_mode = mode;
    return e;
}

// For Java status answers, whose success state is "ready". Queue jobs end in "done" instead, so
// last_job has its own test.
bool finished(const json& status) {
    static const std::set<std::string> kFinal = {"ready", "error", "cancelled"};
    return kFinal.contains(status["state"].get<std::string>());
}

class JavaEndToEnd : public ::testing::Test {
protected:
    // The harness starts here with the default release already served. Tests that need a fault or
    // another archive set it up before they send the start command.
    void SetUp() override {
        adoptium_.serve();
        HarnessDriver::Options options;
        options.settings_file = world_.write_settings_file();
        options.data_dir = data_;
        harness_ = std::make_unique<HarnessDriver>(options);
    }
    void TearDown() override {
        // Stalled downloads are released first, because finish() waits for the process to exit.
        world_.release_stalls();
        // gtest runs TearDown even when SetUp failed, and then there may be no harness.
        if (harness_) {
            EXPECT_EQ(harness_->finish(), 0);
        }
    }

    // Each major has a folder of its own, such as runtime/java-17.
    fs::path java_dir(int major = 21) const { return data_ / "dev.nolt.client" / "runtime" / ("java-" + std::to_string(major)); }

    // Without an argument, the answer is about the Java 21 folder.
    Result<json> status(const std::string& major = "") { return harness_->invoke("nolt_java_status", {{"major", major}}); }

    // Asks for the Java status of `major` until `done` holds for it.
    json poll_status(const std::string& major, const std::function<bool(const json&)>& done,
                     std::chrono::milliseconds interval = 20ms) {
        auto status = harness_->poll("nolt_java_status", {{"major", major}}, done, 120s, interval);
        EXPECT_TRUE(status) << "the Java status never got there: " << status.error();
        // A time-out is recorded as a failure and gives a JSON null, so the test body goes on from
        // here.
        return status ? *status : json();
    }

    // The last job of the queue once it has ended.
    json last_job() {
        // Looks at the end of the list alone, so the job must have been submitted before the call.
        // If a command added no job, an older finished one would be returned at once. An empty
        // list keeps the poll waiting.
        auto jobs = harness_->poll(
            "nolt_queue_status",
            [](const json& list) {
                if (list.empty()) return false;
                // All three final states end the wait; callers check which one it was.
                const std::string state = list.back()["state"];
                return state == "done" || state == "error" || state == "cancelled";
            },
            120s, 50ms);
        EXPECT_TRUE(jobs) << jobs.error();
        return jobs && !jobs->empty() ? jobs->back() : json();
    }

    // Returns the ended job rather than asserting success, so that each caller can stop its own
    // test with ASSERT_EQ.
    json install_21() {
        EXPECT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
        return last_job();
    }

    std::vector<std::string> entries_of(const fs::path& dir) const {
        std::vector<std::string> names;
        // A missing folder reads like an empty one, which the cancel tests accept equally as
        // "nothing left behind".
        if (!fs::exists(dir)) return names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Directory order is unspecified, so names are sorted and can be compared with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order: the harness goes first, then the fakes it talks to.
    // adoptium_ and data_ both need world_ to exist already.
    FakeWorld world_;
    AdoptiumWorld adoptium_{world_};
    fs::path data_ = world_.folder() / "data";
    std::unique_ptr<HarnessDriver> harness_;
};

TEST_F(JavaEndToEnd, InstallsJava21IntoAnEmptyDataFolder) {
    auto idle = status();
    ASSERT_TRUE(idle) << idle.error();
    EXPECT_EQ((*idle)["state"], "idle");
    EXPECT_EQ((*idle)["message"], "Java NOLT nie została jeszcze zainstalowana.");
    EXPECT_EQ((*idle)["root"], java_dir().string());

    std::set<std::string> states;
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
    // A second start while the job is queued or running adds no job.
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
    // The predicate doubles as a recorder of the states seen. It stops on "error" too, so a failed
    // install shows its status at once instead of timing out.
    const json s = poll_status("", [&](const json& st) {
        states.insert(st["state"].get<std::string>());
        return st["state"] == "ready" || st["state"] == "error";
    });
    ASSERT_EQ(s["state"], "ready") << s.dump();
    EXPECT_EQ(s["message"], "Java jest zainstalowana, pliki sprawdzone, a test java -version zakończył się poprawnie.");
    EXPECT_EQ(s["version"], "21.0.3+9-LTS");
    EXPECT_EQ(s["archiveSha256"], sha256_hex(adoptium_.archive(21)));
    EXPECT_EQ(s["bytesTotal"], adoptium_.archive(21).size());
    EXPECT_EQ(s["bytesDone"], s["bytesTotal"]);
    EXPECT_EQ(s["filesDone"], s["filesTotal"]);
    EXPECT_TRUE(s["testOutput"].get<std::string>().starts_with("openjdk version \"21.0.3\"")) << s["testOutput"];
    EXPECT_FALSE(states.contains("error"));
    // The job ends once the Java thread has cleaned up after itself.
    EXPECT_EQ(last_job()["state"], "done");

    // The installer names the runtime folder, so the test learns the name from the receipt and
    // builds the expected paths from it.
    const json receipt = json::parse(read_file(java_dir() / "installed.json"));
    EXPECT_EQ(receipt["release"], "jdk-21.0.3+9");
    EXPECT_EQ(s["installedPath"], (java_dir() / receipt["folder"].get<std::string>() / "bin" / "java").string());
    // Exactly these two names: a leftover archive or temporary folder would show up as a third.
    EXPECT_EQ(entries_of(java_dir()), (std::vector<std::string>{"installed.json", receipt["folder"].get<std::string>()}));

    auto jobs = harness_->invoke("nolt_queue_status");
    ASSERT_TRUE(jobs);
    // One job for two start commands proves that the second was merged into the first.
    ASSERT_EQ(jobs->size(), 1u) << jobs->dump();
    EXPECT_EQ((*jobs)[0]["kind"], "java");
    EXPECT_EQ((*jobs)[0]["version"], "");
    EXPECT_EQ((*jobs)[0]["state"], "done");
    // The job's stage repeats the Java status word, while its state uses the queue's own.
    EXPECT_EQ((*jobs)[0]["metrics"]["stage"], "ready");
    EXPECT_EQ((*jobs)[0]["metrics"]["downloaded"], adoptium_.archive(21).size());

    // The other majors read as their own, untouched folders.
    auto other = status("17");
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)["state"], "idle");
    EXPECT_EQ((*other)["root"], java_dir(17).string());
}

TEST_F(JavaEndToEnd, ACheckVerifiesFileByFileWithoutDownloading) {
    ASSERT_EQ(install_21()["state"], "done");
    // Forgets the requests of the install, so that the check can be shown to make none.
    world_.clear_requests();
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", false}}));
    json job = last_job();
    EXPECT_EQ(job["kind"], "java-check");
    EXPECT_EQ(job["state"], "done") << job.dump();
    EXPECT_TRUE(world_.requests().empty());
    auto s = status();
    EXPECT_EQ((*s)["state"], "ready");
    EXPECT_EQ((*s)["filesDone"], (*s)["filesTotal"]);

    // One changed byte in the runtime: the check names the file.
    const json receipt = json::parse(read_file(java_dir() / "installed.json"));
    const fs::path modules = java_dir() / receipt["folder"].get<std::string>() / "lib" / "modules";
    std::string bytes = read_file(modules);
    // Flips one bit, for example 0x41 to 0x61. The size stays the same, so comparing sizes alone
    // would miss the change.
    bytes[bytes.size() / 2] ^= 0x20;
    // The temporary stream is closed at the end of this statement, so the changed bytes are
    // written out before the check starts.
    std::ofstream(modules, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", false}}));
    job = last_job();
    EXPECT_EQ(job["state"], "error");
    EXPECT_EQ(job["metrics"]["message"], "Plik Java nie zgadza się z zapisem instalacji: lib/modules");
    s = status();
    EXPECT_EQ((*s)["state"], "error");
    // The same text must reach the page by both routes, the queue job and the Java status.
    EXPECT_EQ((*s)["message"], "Plik Java nie zgadza się z zapisem instalacji: lib/modules");
    EXPECT_TRUE(world_.requests().empty());
}

TEST_F(JavaEndToEnd, ACheckWithoutInstallationFails) {
    // The data folder is new, so there is no receipt to check against.
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", false}}));
    const json job = last_job();
    EXPECT_EQ(job["state"], "error");
    EXPECT_EQ(job["metrics"]["message"], "Nie znaleziono instalacji Java NOLT.");
}

TEST_F(JavaEndToEnd, Java17AndJava8ComeThroughTheQueue) {
    for (const char* major : {"17", "8"}) {
        ASSERT_TRUE(harness_->invoke("nolt_queue_submit", {{"kind", "java"}, {"version", major}}));
        // Waits for each job before the next is submitted, so the last job is the one for this
        // major.
        const json job = last_job();
        EXPECT_EQ(job["state"], "done") << job.dump();
        auto s = status(major);
        EXPECT_EQ((*s)["state"], "ready") << major;
        EXPECT_TRUE(fs::exists(java_dir(std::stoi(major)) / "installed.json")) << major;
    }
    // Java 21 was never installed.
    EXPECT_EQ((*status())["state"], "idle");
    // An unsupported major is refused when its status is asked for, not reported as "idle".
    EXPECT_EQ(harness_->invoke("nolt_java_status", {{"major", "11"}}).error(), "Nieobsługiwana wersja Java.");
}

TEST_F(JavaEndToEnd, AHostileArchiveIsRefusedAndThePreviousRuntimeStays) {
    ASSERT_EQ(install_21()["state"], "done");
    // Taken before the refused archives, as the state that each of them must leave untouched.
    const auto entries_before = entries_of(java_dir());
    const std::string receipt_before = read_file(java_dir() / "installed.json");
    struct Case {
        const char* what;
        // Gets the archive's root folder name, because most of the bad entries have to sit beneath
        // it to look like part of the runtime.
        std::function<std::vector<ArchiveEntry>(const std::string& root)> extra;
        const char* message;
    };
    auto one = [](ArchiveEntry e) { return std::vector<ArchiveEntry>{std::move(e)}; };
    // Each case adds entries to an otherwise ordinary archive and names the exact refusal. The
    // case collision differs from the runtime's own lib/modules in capitals alone. The over-cap
    // entry has 268,435,457 bytes, one more than 256 MiB.
    const Case cases[] = {
        {"a parent-folder piece", [&](const auto& root) { return one(entry(root + "/../../../escaped.txt", "x", 0100644)); },
         "Archiwum zawiera niedozwoloną ścieżkę."},
        {"an absolute path", [&](const auto&) { return one(entry("/tmp/nolt-e2e-escaped.txt", "x", 0100644)); },
         "Archiwum zawiera niedozwoloną ścieżkę."},
        {"a file written through a link",
         [](const auto& root) {
             // The link points to /tmp and the next entry lies beneath the link, so following it
             // while unpacking would write outside the runtime folder.
             ArchiveEntry link = entry(root + "/lib/out", "", 0120777);
             link.link_target = "/tmp";
             return std::vector<ArchiveEntry>{link, entry(root + "/lib/out/nolt-e2e-escaped.txt", "x", 0100644)};
         },
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"a device", [&](const auto& root) { return one(entry(root + "/bin/tty", "", 020644)); },
         "Archiwum zawiera niedozwolony typ wpisu."},
        {"a case collision", [&](const auto& root) { return one(entry(root + "/LIB/Modules", "x", 0100644)); },
         "Archiwum zawiera powtarzające się lub kolidujące ścieżki."},
        {"an over-cap entry", [&](const auto& root) { return one(entry(root + "/lib/huge", std::string(268'435'457u, '\0'), 0100644)); },
         "Wpis archiwum przekracza limit rozmiaru."},
    };
    for (const auto& c : cases) {
        auto& r = adoptium_.publish(21, "jdk-21.0.4+7", "21.0.4+7-LTS", "21.0.4");
        for (auto& e : c.extra(r.root())) r.entries.push_back(std::move(e));
        // Serves the release again once the extra entries are in, before the start that should
        // fetch it.
        adoptium_.serve();
        ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
        const json job = last_job();
        EXPECT_EQ(job["state"], "error") << c.what;
        EXPECT_EQ(job["metrics"]["message"], c.message) << c.what;
        // The earlier runtime is still the sole one listed, with no partly unpacked folder beside
        // it.
        EXPECT_EQ(entries_of(java_dir()), entries_before) << c.what;
        EXPECT_EQ(read_file(java_dir() / "installed.json"), receipt_before) << c.what;
    }
    // The absolute path and the link case both aim at this one file.
    EXPECT_FALSE(fs::exists("/tmp/nolt-e2e-escaped.txt"));
    // Three steps up from a root inside java-21 pass java-21 and runtime and end in
    // dev.nolt.client. That folder and the one above it are both checked.
    EXPECT_FALSE(fs::exists(data_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(data_ / "dev.nolt.client" / "escaped.txt"));

    // The earlier runtime still checks out.
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", false}}));
    EXPECT_EQ(last_job()["state"], "done");
}

TEST_F(JavaEndToEnd, CancelDuringTheDownloadLeavesNoPartialRuntime) {
    Fault stall;
    stall.kind = Fault::Kind::stall;
    // The archive itself stalls, so the release lookup still works and the job gets as far as
    // downloading.
    world_.set_fault("objects.githubusercontent.com", adoptium_.asset_path(21), stall);
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
    // Waiting for the first bytes makes sure that the cancel meets a partly fetched archive, not a
    // download that has yet to begin.
    poll_status("", [](const json& s) { return s["state"] == "downloading" && s["bytesDone"].get<std::uint64_t>() > 0; });
    EXPECT_TRUE(harness_->invoke("nolt_java_cancel"));
    const json job = last_job();
    EXPECT_EQ(job["state"], "cancelled");
    EXPECT_EQ(job["metrics"]["message"], "Anulowano. Poprawne pliki pozostają na dysku.");
    auto s = status();
    EXPECT_EQ((*s)["state"], "cancelled");
    EXPECT_EQ((*s)["message"], "Anulowano operację Java.");
    EXPECT_EQ(entries_of(java_dir()), std::vector<std::string>{});
}

TEST_F(JavaEndToEnd, CancelDuringTheExtractionLeavesNoPartialRuntime) {
    auto& r = adoptium_.release(21);
    r.entries.push_back(entry(r.root() + "/lib/pad/", "", 040755));
    // The loop is bound by the number of entries, not by i: an archive that already has 40 gets
    // 2,960 more. So many files keep the extraction going long enough for the 5 ms poll to catch
    // it.
    for (int i = 0; r.entries.size() < 3000; ++i) r.entries.push_back(entry(r.root() + "/lib/pad/f" + std::to_string(i), "x", 0100644));
    adoptium_.serve();
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", true}}));
    // Also stops on a final state. If "extracting" slipped by between two polls, the next line
    // fails with the real state instead of a time-out.
    const json extracting = poll_status("", [](const json& s) { return s["state"] == "extracting" || finished(s); }, 5ms);
    ASSERT_EQ(extracting["state"], "extracting");
    EXPECT_TRUE(harness_->invoke("nolt_java_cancel"));
    const json job = last_job();
    EXPECT_EQ(job["state"], "cancelled");
    auto s = status();
    EXPECT_EQ((*s)["state"], "cancelled");
    // Fewer files done than planned shows that the cancel cut the extraction short.
    EXPECT_LT((*s)["filesDone"].get<std::uint64_t>(), (*s)["filesTotal"].get<std::uint64_t>());
    EXPECT_EQ(entries_of(java_dir()), std::vector<std::string>{});
}

TEST_F(JavaEndToEnd, CancelStopsACheckWhoseJavaHangs) {
    ASSERT_EQ(install_21()["state"], "done");
    // Set after the install, because installing runs java -version too and would hang there.
    adoptium_.set_java_mode(fakeworld::FakeJavaMode::hang);
    ASSERT_TRUE(harness_->invoke("nolt_java_start", {{"download", false}}));
    // The cancel has to arrive while the Java process is running, which is the "testing" state.
    poll_status("", [](const json& s) { return s["state"] == "testing"; });
    EXPECT_TRUE(harness_->invoke("nolt_java_cancel"));
    const json job = last_job();
    EXPECT_EQ(job["kind"], "java-check");
    EXPECT_EQ(job["state"], "cancelled");
    EXPECT_EQ((*status())["message"], "Anulowano operację Java.");
    std::ifstream pids(adoptium_.pid_file());
    for (long pid = 0; pids >> pid;) {
        // Reads the first three fields: the id, the name and the state. If the process is gone,
        // the file can't be opened, the read fails and the check passes. "Z" is a process that has
        // ended but hasn't been reaped.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string id, name, state;
        EXPECT_TRUE(!(stat >> id >> name >> state) || state == "Z") << "java.exe " << pid << " still runs";
    }
}

TEST_F(JavaEndToEnd, CancelWithOnlyAQueuedJavaJobChangesNothing) {
    // A Java check waits queued behind a Java 17 install whose download stalls.
    Fault stall;
    stall.kind = Fault::Kind::stall;
    world_.set_fault("objects.githubusercontent.com", adoptium_.asset_path(17), stall);
    ASSERT_TRUE(harness_->invoke("nolt_queue_submit", {{"kind", "java"}, {"version", "17"}}));
    ASSERT_TRUE(harness_->invoke("nolt_queue_submit", {{"kind", "java-check"}, {"version", ""}}));
    // Makes sure that the first job is the running one before the cancel is sent.
    poll_status("17", [](const json& s) { return s["state"] == "downloading"; });
    auto jobs = harness_->invoke("nolt_queue_status");
    ASSERT_EQ(jobs->size(), 2u);
    EXPECT_EQ((*jobs)[1]["state"], "queued");
    // The cancel reaches the running job only.
    EXPECT_TRUE(harness_->invoke("nolt_java_cancel"));
    // Cancelling the first job lets the second one run, so the wait lasts until the second has
    // left both "queued" and "running".
    auto after = harness_->poll("nolt_queue_status", [](const json& list) {
        return list[0]["state"] == "cancelled" && list[1]["state"] != "queued" && list[1]["state"] != "running";
    }, 60s, 50ms);
    ASSERT_TRUE(after) << after.error();
    // "error" rather than "cancelled" proves that the second job really ran: it found no
    // installation to check.
    EXPECT_EQ((*after)[1]["state"], "error");
    EXPECT_EQ((*after)[1]["metrics"]["message"], "Nie znaleziono instalacji Java NOLT.");
}

// Debian's Java 17, packed at build time the way Temurin packs its Linux JRE,
// served as the current Java 17 package: installed, verified and really run.
TEST_F(JavaEndToEnd, InstallsARealRuntimeThatPassesItsJavaVersionTest) {
    const fs::path package = NOLT_DEBIAN_JRE_PACKAGE;
    ASSERT_TRUE(fs::exists(package)) << package << " is missing: scripts/bootstrap installs openjdk-17-jdk-headless, "
                                                   "and the build packs it";
    // Expected names and versions come from the file written with the package, so the test follows
    // whichever Java 17 was packed.
    const json release = json::parse(read_file(NOLT_DEBIAN_JRE_RELEASE));
    const std::string release_name = release["release_name"];
    const std::string openjdk_version = release["openjdk_version"];
    adoptium_.publish(17, release_name, openjdk_version, release["java_version"]);
    // Puts the real package in place of the archive for the release just published, and must come
    // before serve().
    adoptium_.use_archive(17, read_file(package));
    adoptium_.serve();

    ASSERT_TRUE(harness_->invoke("nolt_queue_submit", {{"kind", "java"}, {"version", "17"}}));
    const json s = poll_status("17", finished, 100ms);
    ASSERT_EQ(s["state"], "ready") << s.dump();
    EXPECT_EQ(last_job()["state"], "done");
    EXPECT_EQ(s["version"], openjdk_version);
    const std::string output = s["testOutput"];
    EXPECT_TRUE(output.starts_with("openjdk version \"" + release["java_version"].get<std::string>() + "\"")) << output;
    // The build number in the output ties the process that ran to the package that was served.
    EXPECT_NE(output.find("64-Bit Server VM (build " + openjdk_version), std::string::npos) << output;

    const json receipt = json::parse(read_file(java_dir(17) / "installed.json"));
    EXPECT_EQ(receipt["release"], release_name);
    const std::string folder = receipt["folder"];
    EXPECT_EQ(s["installedPath"], (java_dir(17) / folder / "bin" / "java").string());
    std::set<std::string> listed;
    // Checks that the receipt lists the files a runtime can't start without, since a later check
    // goes by the receipt.
    for (const json& f : receipt["files"]) listed.insert(f["path"].get<std::string>());
    for (const char* needed : {"bin/java", "release", "lib/modules", "lib/libjli.so", "lib/server/libjvm.so"}) {
        EXPECT_TRUE(listed.contains(needed)) << needed;
    }
    EXPECT_EQ(entries_of(java_dir(17)), (std::vector<std::string>{"installed.json", folder}));

    // A check verifies every file again and runs the runtime once more.
    ASSERT_TRUE(harness_->invoke("nolt_queue_submit", {{"kind", "java-check"}, {"version", "17"}}));
    EXPECT_EQ(last_job()["state"], "done");
    // The job has ended by now, so this poll should find a final state at once.
    const json checked = poll_status("17", finished, 100ms);
    EXPECT_EQ(checked["state"], "ready") << checked.dump();
}

}  // namespace
}  // namespace nolt::e2e
