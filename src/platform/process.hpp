// Child processes started without a terminal of their own: an argument vector
// (never a shell line), a chosen working folder, a trimmed environment, and
// either piped or null standard streams. Each child leads a session of its
// own, so it and everything it starts can be stopped together.
#pragma once
#include "core/result.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nolt::platform {

struct ProcessOptions {
    std::filesystem::path program;        // started as is, never looked up on PATH
    // An open file to start in place of `program` (which then only names the
    // child in its argv[0]): the content behind the descriptor is what runs.
    int program_descriptor = -1;
    std::vector<std::string> arguments;   // after argv[0] (which is the program path)
    std::filesystem::path working_folder; // empty: the launcher's own
    std::vector<std::string> removed_environment;  // names left out of the launcher's environment
    // Standard output and error into pipes (read with `pump_output`), or both
    // to the null device. Standard input is always the null device.
    bool capture_output = false;
    // Bytes kept per stream; more is still read (so the child never blocks on
    // a full pipe) but dropped.
    std::size_t output_cap = 1024 * 1024;
};

// What became of a child: its exit code, or 128 plus the signal that ended it.
struct ExitStatus {
    int code = 0;
    bool by_signal = false;
};

class Process {
public:
    // Starts the child; the error is the system's text for the failure.
    static Result<Process> start(const ProcessOptions& options);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Closes the pipes; a child still running is left alone (see kill_group).
    ~Process();

    int pid() const { return pid_; }
    // Without blocking: the exit status once the child has ended.
    Result<std::optional<ExitStatus>> try_wait();
    // Blocks until the child ends.
    Result<ExitStatus> wait();
    // Reads whatever the pipes offer for up to `duration` (returns earlier
    // only when both pipes have reached their end).
    void pump_output(std::chrono::milliseconds duration);
    // True while either pipe may still deliver bytes.
    bool output_open() const;
    // SIGKILL to the child's whole process group (harmless when it is gone).
    void kill_group() const;

    const std::string& standard_output() const { return out_; }
    const std::string& standard_error() const { return err_; }

private:
    Process() = default;
    void close_pipes();

    int pid_ = -1;
    bool reaped_ = false;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::size_t cap_ = 0;
    std::string out_;
    std::string err_;
};

}  // namespace nolt::platform
