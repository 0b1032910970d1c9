/*
 * Starts the runtime's own executable with -version and decides from exit code and output whether
 * it is the wanted major. The run goes through two loops: one polls for exit, cancel and the time
 * limit while emptying the pipes, the next collects what is left in them. The process group is
 * killed on every way out once the child has started.
 */
#include "java_runtime/java_version_test.hpp"

#include "core/text.hpp"
#include "java_runtime/text_lines.hpp"
#include "platform/process.hpp"


namespace nolt::java_runtime {
namespace {

constexpr const char* kTestInterrupted = "Przerwano test java -version.";
constexpr const char* kTestNotConfirmed = "Test java -version nie potwierdził działania wymaganej Java.";

// Output kept per stream: a real runtime prints a few hundred bytes, and the
// marker must be found in what is kept.
constexpr std::size_t kKeptOutputBytes = 256 * 1024;

std::atomic<long long>& time_limit_override_ms() {
    static std::atomic<long long> value{0};
    return value;
}

std::chrono::milliseconds time_limit() {
    // Zero, the initial value, and anything below it mean that no override is set.
    const long long ms = time_limit_override_ms().load();
    return ms > 0 ? std::chrono::milliseconds(ms) : kJavaTestTimeLimit;
}

}  // namespace

const std::vector<std::string>& java_removed_environment() {
    static const auto* names = new std::vector<std::string>{"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS",
                                                            "CLASSPATH", "JAVA_HOME"};
    return *names;
}

#ifdef NOLT_TEST_HOOKS
void set_java_test_time_limit_for_tests(std::chrono::milliseconds limit) { time_limit_override_ms() = limit.count(); }
#endif

bool java_version_output_confirms(const std::string& output, int exit_code, int major) {
    if (exit_code != 0) return false;
    // Java 8 reports itself as 1.8, hence its own marker. The closing dot ends the number: the
    // marker for 17 is found in `version "17.0.9"` but not in `version "170.1"`.
    const std::string marker = major == 8 ? std::string("version \"1.8.") : "version \"" + std::to_string(major) + ".";
    for (std::string_view line : split_lines(output)) {
        if (line.find(marker) != std::string_view::npos) return true;
    }
    return false;
}

Result<std::string> run_java_version_test(const std::filesystem::path& java_exe,
                                          const std::filesystem::path& runtime_folder, int major,
                                          const std::atomic<bool>& cancel) {
    platform::ProcessOptions options;
    options.program = java_exe;
    options.arguments = {"-version"};
    options.working_folder = runtime_folder;
    options.removed_environment = java_removed_environment();
    options.capture_output = true;
    options.output_cap = kKeptOutputBytes;
    NOLT_TRY(platform::Process child, platform::Process::start(options));

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // One start time and one limit cover both loops: a runtime that exits after 14 of 15 seconds
    // leaves about one second for the rest of its output.
    const auto limit = time_limit();
    platform::ExitStatus status;
    for (;;) {
        if (cancel.load() || Clock::now() - started > limit) {
            // The kill comes before the wait, which would otherwise last as long as the runtime
            // does.
            child.kill_group();
            (void)child.wait();
            return fail(kTestInterrupted);
        }
        // Three outcomes: an error, no value while the child still runs, or its exit status.
        auto exited = child.try_wait();
        if (!exited) {
            child.kill_group();
            return fail(exited.error());
        }
        if (*exited) {
            status = **exited;
            break;
        }
        // Waiting on the pipes in place of a plain sleep: a runtime that
        // writes a lot must never stall on a full pipe and look hung.
        child.pump_output(kJavaTestPollInterval);
    }
    // Whatever the runtime left running would keep the pipes open for ever.
    child.kill_group();
    while (child.output_open() && Clock::now() - started <= limit) child.pump_output(kJavaTestPollInterval);

    // Java prints its -version text to standard error, so both streams are searched. If the limit
    // cut the reading short, whatever arrived is judged.
    const std::string output = lossy_utf8(child.standard_output()) + lossy_utf8(child.standard_error());
    if (!java_version_output_confirms(output, status.code, major)) return fail(kTestNotConfirmed);
    // The cut counts characters, not bytes, so it cannot split a UTF-8 sequence.
    return first_scalars(output, kJavaTestOutputScalars);
}

}  // namespace nolt::java_runtime
