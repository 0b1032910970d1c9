/*
 * Runs real child processes, mostly /bin/sh scripts, to check captured output, exit codes,
 * arguments, environment, sessions, killing and start failures. The usual path is to build options
 * with shell, start the child, poll it to its end with finish, and then pump until both streams
 * close. That last loop is needed because output can still sit in a pipe after the child has
 * exited. Two cases depend on /proc and so on Linux.
 */
#include "platform/process.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <thread>

namespace nolt::platform {
namespace {

using namespace std::chrono_literals;

ProcessOptions shell(const std::string& script) {
    ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    options.capture_output = true;
    return options;
}

// Pumps between polls, so that a child blocked on a full pipe can go on and exit. If waiting
// fails, it records a test failure and returns code -1 instead of looping on.
ExitStatus finish(Process& child) {
    for (;;) {
        auto exited = child.try_wait();
        EXPECT_TRUE(exited);
        // Two layers are unwrapped here: the outer one tells whether the poll worked, the inner
        // one is empty while the child still runs.
        if (!exited || *exited) return exited && *exited ? **exited : ExitStatus{-1, false};
        child.pump_output(20ms);
    }
}

TEST(Process, CapturesBothStreamsAndTheExitCode) {
    auto child = Process::start(shell("printf out; printf err >&2; exit 3"));
    ASSERT_TRUE(child) << child.error();
    const ExitStatus status = finish(*child);
    while (child->output_open()) child->pump_output(20ms);
    EXPECT_EQ(status.code, 3);
    EXPECT_FALSE(status.by_signal);
    EXPECT_EQ(child->standard_output(), "out");
    EXPECT_EQ(child->standard_error(), "err");
}

TEST(Process, PassesArgumentsUnchangedAndRunsInTheChosenFolder) {
    // With sh -c, the first argument after the script becomes $0 and the next one $1.
    ProcessOptions options = shell("printf '%s|%s|' \"$0\" \"$1\"; pwd");
    // If a shell interpreted these values again, $(echo no) would turn into "no" and the quotes
    // around the next value would vanish.
    options.arguments.push_back("a b;$(echo no)");
    options.arguments.push_back("'quoted'");
    options.working_folder = std::filesystem::temp_directory_path();
    auto child = Process::start(options);
    ASSERT_TRUE(child) << child.error();
    finish(*child);
    while (child->output_open()) child->pump_output(20ms);
    EXPECT_EQ(child->standard_output(),
              "a b;$(echo no)|'quoted'|" + std::filesystem::canonical(std::filesystem::temp_directory_path()).string() + "\n");
}

TEST(Process, LeavesOutRemovedVariables) {
    ::setenv("NOLT_PROCESS_TEST_GONE", "1", 1);
    ::setenv("NOLT_PROCESS_TEST_KEPT", "2", 1);
    // ${NAME-unset} prints "unset" only for a variable that does not exist, so one that was merely
    // emptied would fail the test. The second variable shows that the rest of the environment is
    // passed on.
    ProcessOptions options = shell("printf '%s,%s' \"${NOLT_PROCESS_TEST_GONE-unset}\" \"$NOLT_PROCESS_TEST_KEPT\"");
    options.removed_environment = {"NOLT_PROCESS_TEST_GONE"};
    auto child = Process::start(options);
    ASSERT_TRUE(child) << child.error();
    finish(*child);
    while (child->output_open()) child->pump_output(20ms);
    EXPECT_EQ(child->standard_output(), "unset,2");
}

TEST(Process, LeadsASessionOfItsOwnWithNullInput) {
    // The first field of the stat file is the process id and the sixth the session id; they are
    // equal only in a session leader. If input stayed open, cat would wait and "done" would not be
    // printed.
    auto child = Process::start(shell("read -r pid comm state ppid pgrp sid rest < /proc/$$/stat; echo $sid $pid; cat; echo done"));
    ASSERT_TRUE(child) << child.error();
    finish(*child);
    while (child->output_open()) child->pump_output(20ms);
    std::istringstream lines(child->standard_output());
    long sid = 0, pid = 0;
    std::string done;
    lines >> sid >> pid >> done;
    EXPECT_EQ(sid, pid);
    EXPECT_EQ(pid, child->pid());
    EXPECT_EQ(done, "done");  // `cat` read the null device and ended at once
}

TEST(Process, KeepsOnlyTheCapButDrainsEverything) {
    ProcessOptions options = shell("head -c 1000000 /dev/zero; echo end >&2");
    // The script writes 1,000,000 bytes, far more than a pipe holds by default, and only the first
    // 1,000 are kept.
    options.output_cap = 1000;
    auto child = Process::start(options);
    ASSERT_TRUE(child) << child.error();
    const ExitStatus status = finish(*child);  // would never end if the pipe were not drained
    while (child->output_open()) child->pump_output(20ms);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(child->standard_output().size(), 1000u);
    // These 4 bytes are kept although standard output has used up its 1,000, so the cap applies to
    // each stream separately.
    EXPECT_EQ(child->standard_error(), "end\n");
}

TEST(Process, KillGroupStopsTheChildAndWhatItStarted) {
    // $! is the process id of the background sleep, and wait keeps the shell alive until it is
    // killed.
    auto child = Process::start(shell("sleep 600 & echo $!; wait"));
    ASSERT_TRUE(child) << child.error();
    while (child->standard_output().find('\n') == std::string::npos) child->pump_output(20ms);
    const pid_t helper = static_cast<pid_t>(std::stol(child->standard_output()));
    child->kill_group();
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->by_signal);
    // SIGKILL is 9, so the code is 137, as a shell would report it.
    EXPECT_EQ(status->code, 128 + SIGKILL);
    // The helper is gone too (reaped by whoever adopted it, or a zombie).
    bool gone = false;
    // The helper may take a moment to disappear, so this looks up to 100 times, 20 ms apart, about
    // 2 seconds in all.
    for (int i = 0; i < 100 && !gone; ++i) {
        std::error_code ec;
        const std::string stat_path = "/proc/" + std::to_string(helper) + "/stat";
        std::ifstream stat(stat_path);
        std::string pid_field, name, state;
        // Reading fails once the process id no longer exists; state Z is a process that has ended
        // but was not reaped.
        gone = !(stat >> pid_field >> name >> state) || state == "Z";
        if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone);
}

TEST(Process, ReportsAStartFailureWithTheSystemText) {
    ProcessOptions options;
    // A program that cannot be run must make start itself fail, rather than give a child that
    // exits with an error code.
    options.program = "/nonexistent/java.exe";
    auto child = Process::start(options);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), "No such file or directory");

    // The program is valid now, so the same text can only come from the working folder.
    options.program = "/bin/sh";
    options.working_folder = "/nonexistent-folder";
    child = Process::start(options);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error(), "No such file or directory");
}

TEST(Process, NullStreamsWithoutCapture) {
    ProcessOptions options = shell("echo lost; echo lost >&2; exit 0");
    options.capture_output = false;
    auto child = Process::start(options);
    ASSERT_TRUE(child) << child.error();
    // Without capture there is no stream to drain, so wait can be called directly with no pumping
    // before it.
    EXPECT_FALSE(child->output_open());
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(child->standard_output(), "");
}

}  // namespace
}  // namespace nolt::platform
