/*
 * Checks an installed Java runtime on disk: verify_java_runtime is run on a folder laid out from a
 * fake Adoptium release, and check_java_release_file on hand-written release texts. A RuntimeCheck
 * test calls lay_out() to get files plus a matching Receipt, then alters the disk, the receipt or
 * the behaviour of the fake java executable, and compares the returned error text and the status
 * snapshot. The order matters, because lay_out() describes the tree before the change. Cancelling
 * goes through the flag behind java_cancel_flag(), which the running verification watches.
 */
#include "java_runtime/java_version_test.hpp"
#include "java_runtime/runtime_check.hpp"
#include "java_test_support.hpp"
#include "support/wait_until.hpp"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace nolt::java_runtime {
namespace {

using namespace std::chrono_literals;
using fakeworld::FakeJavaMode;
using fakeworld::TemurinRelease;
using testing::JavaWorld;
using nolt::testing::read_file;
using nolt::testing::write_file;

// Shared by lay_out() and runtime(), so the folder that gets filled and the folder that tests
// damage are the same one.
constexpr const char* kFolder = "jdk-21.0.3+9-1700000000000-7";

class RuntimeCheck : public ::testing::Test {
protected:
    // The job runner names the folder before any verification writes to it.
    void SetUp() override {
        // The tests later ask for the status with java_status_snapshot(dir()), so the recorded
        // root has to be this same folder.
        update_java_state([&](JavaStatus& s) { s.root = dir().string(); });
    }
    std::filesystem::path dir() const { return java.java_dir(21); }
    std::filesystem::path runtime() const { return dir() / kFolder; }
    TemurinRelease& release() { return java.adoptium.release(21); }
    // The returned receipt describes the files as they were laid out. A test that changes the tree
    // afterwards therefore creates a difference between disk and receipt, which is what the
    // refusal cases rely on.
    Receipt lay_out() { return testing::lay_out_runtime(release(), dir(), kFolder); }
    void replace_entry(const std::string& relative, std::string data) {
        for (auto& e : release().entries) {
            if (e.name == release().root() + "/" + relative) e.data = std::move(data);
        }
    }
    // Leaving write at false checks the runtime without touching installed.json. Tests about
    // saving the receipt pass true.
    Result<void> verify(const Receipt& r, bool write = false) { return verify_java_runtime(dir(), r, write, platform::game_target_system()); }

    JavaWorld java;
};

// Processes started by the fake java executable that must have been stopped.
std::vector<pid_t> recorded_pids(const std::filesystem::path& file) {
    // A file that does not exist yet makes the first extraction fail, so the result is an empty
    // list and not an error. The cancel test polls on exactly that to learn when the fake java has
    // started.
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

// Waits up to 150 × 20 ms, about 3 seconds, because a killed process may take a moment to
// disappear. The third field of /proc/<pid>/stat is the state: a file that cannot be read means
// the process no longer exists, and Z means it has ended and merely waits to be reaped, so both
// count as gone.
bool process_gone(pid_t pid) {
    for (int i = 0; i < 150; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string id, name, state;
        if (!(stat >> id >> name >> state) || state == "Z") return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST_F(RuntimeCheck, VerifiedAndTestedRuntimeIsReady) {
    const Receipt r = lay_out();
    auto verified = verify(r);
    ASSERT_TRUE(verified) << verified.error();
    // The snapshot is taken after verify() has returned, so it shows the final state with its
    // counters and not an intermediate one.
    const JavaStatus s = java_status_snapshot(dir());
    EXPECT_EQ(s.state, "ready");
    EXPECT_EQ(s.message, "Java jest zainstalowana, pliki sprawdzone, a test java -version zakończył się poprawnie.");
    EXPECT_EQ(s.version, "21.0.3+9-LTS");
    EXPECT_EQ(s.archive_sha256, r.archive_sha256);
    // The recorded path leads to the java executable inside the runtime folder, not to the folder
    // itself.
    EXPECT_EQ(s.installed_path, (runtime() / platform::game_target_system().java_executable).string());
    EXPECT_EQ(s.files_done, r.files.size());
    EXPECT_EQ(s.files_total, r.files.size());
    EXPECT_TRUE(s.test_output.starts_with("openjdk version \"21.0.3\" 2024-04-16 LTS\n")) << s.test_output;
    // Without the write flag the receipt is not touched.
    EXPECT_FALSE(std::filesystem::exists(dir() / "installed.json"));
}

TEST_F(RuntimeCheck, WritesTheReceiptOnlyAfterTheTest) {
    const Receipt r = lay_out();
    ASSERT_TRUE(verify(r, true));
    EXPECT_EQ(read_file(dir() / "installed.json"), java_receipt_text(r));

    // A runtime that fails its test leaves the earlier receipt alone.
    Receipt other = r;
    // The mode is switched after the files were laid out and still takes effect, so the hashes
    // keep matching the receipt and the failure can come from the java -version test alone.
    java.adoptium.set_java_mode(FakeJavaMode::exit_code_1);
    // A recognisable old content shows that a failed run neither replaces nor removes the receipt
    // that was there before.
    write_file(dir() / "installed.json", "earlier");
    EXPECT_FALSE(verify(other, true));
    EXPECT_EQ(read_file(dir() / "installed.json"), "earlier");
}

TEST_F(RuntimeCheck, AFailedReceiptWriteLeavesTheTestingState) {
    const Receipt r = lay_out();
    // A directory standing where the receipt should go makes the write fail after the files and
    // the java test have already passed.
    std::filesystem::create_directories(dir() / "installed.json");
    auto verified = verify(r, true);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");
    // Verification moves the state to ready only after the receipt is stored. On this failure it
    // returns the error and leaves the last state it had set, so the caller still sees "testing".
    EXPECT_EQ(java_status_snapshot(dir()).state, "testing");
}

TEST_F(RuntimeCheck, RefusesEveryDifferenceFromTheReceipt) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& runtime)> change;
        const char* message;  // nullptr: passes
    };
    const Case cases[] = {
        {"a stray log", [](const auto& rt) { write_file(rt / "logs" / "stray.log", "x"); },
         "Dodatkowy lub nieprawidłowy plik Java: logs/stray.log"},
        {"an extra empty folder", [](const auto& rt) { std::filesystem::create_directories(rt / "conf" / "empty"); }, nullptr},
        {"a link to a listed file",
         [](const auto& rt) {
             // The listed name has to be removed first, since creating a link over an existing
             // path fails. The link then carries a name the receipt knows, which shows that the
             // kind of entry is judged and not just its name.
             std::filesystem::remove(rt / "lib" / "empty.cfg");
             std::filesystem::create_symlink(rt / "release", rt / "lib" / "empty.cfg");
         },
         "Dowiązanie w środowisku Java."},
        {"a link to a folder", [](const auto& rt) { std::filesystem::create_directory_symlink("/tmp", rt / "tmp"); },
         "Dowiązanie w środowisku Java."},
        {"a file one byte short",
         [](const auto& rt) { std::filesystem::resize_file(rt / "lib" / "modules", 96 * 1024 - 1); },
         "Brakuje pliku Java lub ma zły rozmiar: lib/modules"},
        {"a changed byte",
         [](const auto& rt) {
             // Opening for both input and output keeps the existing content, so one byte at offset
             // 100 changes while the length stays the same. The size check passes and the digest
             // comparison has to find the difference.
             std::fstream f(rt / "lib" / "modules", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f.put('\x42');
         },
         "Plik Java nie zgadza się z zapisem instalacji: lib/modules"},
        {"a missing file", [](const auto& rt) { std::filesystem::remove(rt / "legal" / "java.base" / "LICENSE"); },
         "Brakuje pliku Java lub ma zły rozmiar: legal/java.base/LICENSE"},
        {"a name with a space", [](const auto& rt) { write_file(rt / "lib" / "bad name", ""); },
         "Nieprawidłowa nazwa w środowisku Java."},
        {"a name that is not text", [](const auto& rt) { write_file(rt / "lib" / "\xff", ""); },
         "Nieprawidłowa nazwa pliku Java."},
        {"a FIFO in place of a listed file",
         [](const auto& rt) {
             // The FIFO takes over a name that the receipt lists, so it cannot be refused as an
             // extra file. It has to be recognised as a special file.
             std::filesystem::remove(rt / "lib" / "empty.cfg");
             ::mkfifo((rt / "lib" / "empty.cfg").c_str(), 0644);
         },
         "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT."},
    };
    for (const auto& c : cases) {
        // The tree is removed and laid out anew for every case. Otherwise a stray file or link
        // from one case would remain and decide the result of the next.
        std::filesystem::remove_all(runtime());
        const Receipt r = lay_out();
        c.change(runtime());
        auto verified = verify(r);
        // An empty folder is the one change that passes: the receipt lists files, so a directory
        // without files contradicts nothing in it.
        if (!c.message) {
            EXPECT_TRUE(verified) << c.what << ": " << verified.error();
        } else {
            ASSERT_FALSE(verified) << c.what;
            EXPECT_EQ(verified.error(), c.message) << c.what;
        }
    }
}

// Goes through the three ways the runtime path can be wrong: a link, an ordinary file and nothing
// at all. The link leads to a complete, unchanged runtime and is refused all the same, so good
// content behind a link does not help.
TEST_F(RuntimeCheck, TheRuntimeFolderMustBeAPlainFolder) {
    const Receipt r = lay_out();
    std::filesystem::rename(runtime(), dir() / "real");
    std::filesystem::create_directory_symlink(dir() / "real", runtime());
    EXPECT_EQ(verify(r).error(), "Brak zwykłego katalogu Java.");
    std::filesystem::remove(runtime());
    write_file(runtime(), "a file");
    EXPECT_EQ(verify(r).error(), "Brak zwykłego katalogu Java.");
    std::filesystem::remove(runtime());
    // With nothing at the path, the error is the system's own text and not the message used for an
    // entry of the wrong kind.
    EXPECT_EQ(verify(r).error(), "No such file or directory");
}

TEST_F(RuntimeCheck, TheReceiptMustBelongToTheFoldersMajor) {
    const Receipt r = lay_out();
    // This test lays out nothing for Java 17, yet the answer is the version mismatch and not a
    // missing folder. The major taken from the folder is compared with the receipt before the
    // runtime is looked for.
    EXPECT_EQ(verify_java_runtime(java.java_dir(17), r, false, platform::game_target_system()).error(), "Niezgodna wersja Java.");
    Receipt bad = r;
    bad.release = "nonsense";
    EXPECT_EQ(verify(bad).error(), "Niezgodna wersja Java.");
    bad = r;
    // A receipt without files would match an empty folder, so it is refused as malformed.
    bad.files.clear();
    EXPECT_EQ(verify(bad).error(), "Nieprawidłowy zapis instalacji Java.");
}

TEST_F(RuntimeCheck, WalksAtMost7000Entries) {
    const Receipt r = lay_out();
    // Counts the entries below the runtime folder, directories included, without the runtime
    // folder itself.
    std::size_t present = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(runtime()); it != decltype(it)(); ++it) ++present;
    std::filesystem::create_directory(runtime() / "pad");
    // Fills the tree to exactly 7000 entries. With 20 entries present, "pad" makes 21, and the
    // loop from 21 to 6999 adds 6979 more, which gives 7000. The folder "one-more" below is then
    // entry 7001 and is refused.
    for (std::size_t i = present + 1; i < 7000; ++i) std::filesystem::create_directory(runtime() / "pad" / std::to_string(i));
    auto verified = verify(r);
    EXPECT_TRUE(verified) << verified.error();
    std::filesystem::create_directory(runtime() / "pad" / "one-more");
    EXPECT_EQ(verify(r).error(), "Za dużo wpisów w środowisku Java.");
}

TEST_F(RuntimeCheck, AnsweredByTheJavaVersionTest) {
    // The hang mode never finishes by itself, so a short limit makes that case end after about 1.5
    // seconds.
    set_java_test_time_limit_for_tests(1500ms);
    struct Case {
        FakeJavaMode mode;
        const char* message;  // nullptr: passes
    };
    const Case cases[] = {
        {FakeJavaMode::normal, nullptr},
        {FakeJavaMode::stdout_only, nullptr},
        {FakeJavaMode::flood, nullptr},
        {FakeJavaMode::linger, nullptr},
        {FakeJavaMode::exit_code_1, "Test java -version nie potwierdził działania wymaganej Java."},
        {FakeJavaMode::no_marker, "Test java -version nie potwierdził działania wymaganej Java."},
        {FakeJavaMode::wrong_major, "Test java -version nie potwierdził działania wymaganej Java."},
        {FakeJavaMode::hang, "Przerwano test java -version."},
    };
    // One layout serves all the modes, because the fake java changes its behaviour and the files
    // do not change.
    const Receipt r = lay_out();
    for (const auto& c : cases) {
        // Removing the old record means that the process ids read below belong to this case. If a
        // mode records none, the file stays absent and the loop over the ids has nothing to check.
        std::filesystem::remove(java.adoptium.pid_file());
        java.adoptium.set_java_mode(c.mode);
        auto verified = verify(r);
        if (!c.message) {
            EXPECT_TRUE(verified) << static_cast<int>(c.mode) << ": " << verified.error();
        } else {
            ASSERT_FALSE(verified) << static_cast<int>(c.mode);
            EXPECT_EQ(verified.error(), c.message) << static_cast<int>(c.mode);
        }
        // Checked after passing cases as well: a java that answers correctly must still leave no
        // recorded process running.
        for (pid_t pid : recorded_pids(java.adoptium.pid_file())) {
            EXPECT_TRUE(process_gone(pid)) << "mode " << static_cast<int>(c.mode) << " left process " << pid;
        }
    }
}

TEST_F(RuntimeCheck, KeepsTheFirst1800CharactersOfTheOutput) {
    java.adoptium.set_java_mode(FakeJavaMode::long_output);
    ASSERT_TRUE(verify(lay_out()));
    const std::string output = java_status_snapshot(dir()).test_output;
    // The output is cut at the end and not at the start, so the version line stays readable in the
    // status.
    EXPECT_EQ(output.size(), 1800u);
    EXPECT_TRUE(output.starts_with("openjdk version \"21.0.3\""));
}

TEST_F(RuntimeCheck, RunsJavaWithoutTheJavaOptionVariables) {
    // A child process normally inherits the environment of its parent, so the variables set below
    // would reach java unless verification removes them for the run.
    java.adoptium.set_java_mode(FakeJavaMode::check_env);
    for (const char* name : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH", "JAVA_HOME"}) {
        ::setenv(name, "-Dinjected=1", 1);
    }
    // The result is kept and judged after the variables are unset again, so they do not leak into
    // later tests of the same process.
    auto verified = verify(lay_out());
    for (const char* name : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH", "JAVA_HOME"}) {
        ::unsetenv(name);
    }
    EXPECT_TRUE(verified) << verified.error();
}

TEST_F(RuntimeCheck, CancelStopsHashingAndKillsTheTest) {
    const Receipt r = lay_out();
    // The flag is already set when verify() starts, so the run stops before the java test and
    // gives the plain cancel text. A cancel during java -version gives a different text, as the
    // second half shows.
    java_cancel_flag() = true;
    EXPECT_EQ(verify(r).error(), "Anulowano.");
    // The flag is not cleared by verification. Left set, it would end the second run before java
    // was ever started.
    java_cancel_flag() = false;

    java.adoptium.set_java_mode(FakeJavaMode::hang);
    // The cancel comes once the hanging java.exe has started and recorded its
    // process id.
    std::thread canceller([&] {
        nolt::testing::wait_until([&] { return !recorded_pids(java.adoptium.pid_file()).empty(); });
        java_cancel_flag() = true;
    });
    auto verified = verify(r);
    // The thread uses local variables by reference, so it has to be joined before the test can go
    // on to return.
    canceller.join();
    EXPECT_EQ(verified.error(), "Przerwano test java -version.");
    const std::vector<pid_t> pids = recorded_pids(java.adoptium.pid_file());
    // With an empty list the loop below would pass without having checked a single process.
    ASSERT_FALSE(pids.empty()) << "the hanging java.exe never ran";
    for (pid_t pid : pids) EXPECT_TRUE(process_gone(pid)) << pid;
}

// Only the permission bits change, so size and digest still match the receipt. The failure comes
// from starting the process, and its system text is passed on unchanged.
TEST_F(RuntimeCheck, ANonExecutableJavaExeFailsToStart) {
    const Receipt r = lay_out();
    ::chmod((runtime() / platform::game_target_system().java_executable).c_str(), 0644);
    EXPECT_EQ(verify(r).error(), "Permission denied");
}

class ReleaseFile : public ::testing::Test {
protected:
    // Writes the text as the folder's release file and checks it at once, so successive calls
    // replace the file's content within one test.
    Result<void> check(const std::string& text, int major = 21) {
        write_file(folder_ / "release", text);
        return check_java_release_file(folder_, major);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The process id in the name keeps test processes running at the same time apart, and TearDown
    // removes the folder before the next test uses the same name.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("nolt-release-" + std::to_string(::getpid()));
};

TEST_F(ReleaseFile, NamesTheMajorAndEclipseAdoptium) {
    constexpr const char* kMismatch = "Rozpakowana Java nie zgadza się z wymaganym wydaniem Temurin.";
    struct Case {
        std::string text;
        int major;
        const char* message;  // nullptr: passes
    };
    // The lines are compared strictly: order and CR LF endings do not matter, but a space before
    // the name or after the closing quote does. Java 8 is recognised by 1.8, and 21 needs a dot
    // after it, so "21" alone is refused. A byte that is not UTF-8 spoils the file even when both
    // lines are right.
    const Case cases[] = {
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"21.0.3\"\n", 21, nullptr},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\r\nJAVA_VERSION=\"21.0.3\"\r\n", 21, nullptr},
        {"JAVA_VERSION=\"1.8.0_412\"\nIMPLEMENTOR=\"Eclipse Adoptium\"", 8, nullptr},
        {"IMPLEMENTOR=\"Eclipse Adoptium\" \nJAVA_VERSION=\"21.0.3\"\n", 21, kMismatch},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"21\"\n", 21, kMismatch},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"17.0.11\"\n", 21, kMismatch},
        {"IMPLEMENTOR=\"Oracle Corporation\"\nJAVA_VERSION=\"21.0.3\"\n", 21, kMismatch},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\n JAVA_VERSION=\"21.0.3\"\n", 21, kMismatch},
        {"IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"21.0.3\"\n\xff", 21, "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        auto checked = check(c.text, c.major);
        if (!c.message) {
            EXPECT_TRUE(checked) << c.text << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked) << c.text;
            EXPECT_EQ(checked.error(), c.message) << c.text;
        }
    }
}

TEST_F(ReleaseFile, IsReadOnlyUpTo200KiB) {
    std::string text = "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"21.0.3\"\n";
    // Pads to exactly 200 × 1024 = 204800 bytes. The text ends with a newline, so the padding
    // forms a line of its own and leaves the two required lines intact. One more byte below is
    // refused.
    text.append(204'800 - text.size(), '#');
    EXPECT_TRUE(check(text));
    EXPECT_EQ(check(text + "#").error(), "Nieprawidłowy plik wydania Java.");
    std::filesystem::remove(folder_ / "release");
    // A missing file gives the same message as one that is too large.
    EXPECT_EQ(check_java_release_file(folder_, 21).error(), "Nieprawidłowy plik wydania Java.");
}

}  // namespace
}  // namespace nolt::java_runtime
