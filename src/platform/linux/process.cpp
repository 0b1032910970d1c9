/*
 * Starts a child with posix_spawn, collects its output through pipes and reports how it ended.
 * start describes the child's session, signals and descriptors as spawn attributes and file
 * actions, then keeps the pid and the read ends of the pipes in a Process. pump_output polls those
 * ends and lets read_available drain them into the stored strings, while try_wait and wait collect
 * the exit status. The two sides are independent: a helper that inherited a pipe can hold it open
 * after the child has ended, so callers watch both output_open and the status.
 */
#include "platform/process.hpp"

#include "platform/file_system.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace nolt::platform {
namespace {

std::string system_text(int error) { return std::strerror(error); }

// The child's descriptor of a program started from an open file.
constexpr int kProgramSlot = 3;

// Owns the spawn attribute and file-action objects for one start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    // The destroy calls are valid only on initialised objects, so each flag is set right after its
    // init succeeds. An early return between the two inits then destroys just the first.
    bool actions_ready = false;
    bool attributes_ready = false;
    ~SpawnSetup() {
        if (actions_ready) posix_spawn_file_actions_destroy(&actions);
        if (attributes_ready) posix_spawnattr_destroy(&attributes);
    }
};

// Has no destructor: once the pipes exist, an early return must call close_both, while a
// successful start passes the read ends on to the Process. Resetting to -1 makes a second
// close_both harmless.
struct PipeEnds {
    int read = -1;
    int write = -1;
    void close_both() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
        read = write = -1;
    }
};

bool is_removed(const char* entry, const std::vector<std::string>& removed) {
    for (const auto& name : removed) {
        // The '=' test makes the whole name match: "PATH" removes "PATH=/bin" but keeps
        // "PATHEXT=x". Equal prefixes mean the entry is at least as long as the name, so the index
        // stays inside the string.
        if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') return true;
    }
    return false;
}

// An exit with code 3 gives {3, false}; death by SIGKILL, signal 9, gives {137, true}. The flag
// tells the latter from a child that itself exited with 137.
ExitStatus decode_status(int status) {
    if (WIFSIGNALED(status)) return {128 + WTERMSIG(status), true};
    return {WEXITSTATUS(status), false};
}

// Reads what one pipe holds right now; closes it at its end.
void read_available(int& fd, std::string& kept, std::size_t cap) {
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            // With a cap of 10, 8 bytes kept and 5 just read, room is 2: two bytes are appended
            // and three dropped. Reading goes on past the cap so the pipe keeps emptying.
            const std::size_t room = kept.size() < cap ? cap - kept.size() : 0;
            kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The normal way out while the stream is still open. It needs a non-blocking descriptor;
        // on a blocking one the next read would hang once the pipe is empty.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        ::close(fd);  // end of the stream, or a read error: nothing more will come
        // The parameter refers to the Process member, so this also takes the stream out of later
        // polls and out of output_open.
        fd = -1;
        return;
    }
}

}  // namespace

Result<Process> Process::start(const ProcessOptions& options) {
    SpawnSetup setup;
    if (int e = posix_spawn_file_actions_init(&setup.actions)) return fail(system_text(e));
    setup.actions_ready = true;
    if (int e = posix_spawnattr_init(&setup.attributes)) return fail(system_text(e));
    setup.attributes_ready = true;

    // A session of its own: no controlling terminal, and one process group to
    // stop, helpers included. Signal handling starts from the defaults.
    sigset_t all_signals;
    sigset_t no_signals;
    sigfillset(&all_signals);
    sigemptyset(&no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &all_signals);
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    // The two signal sets stored above take effect only through these flags.
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (int e = posix_spawnattr_setflags(&setup.attributes, flags)) return fail(system_text(e));

    PipeEnds out_pipe;
    PipeEnds err_pipe;
    auto close_pipes_on_failure = [&] {
        out_pipe.close_both();
        err_pipe.close_both();
    };
    // The child carries out file actions in the order they are added, so the sequence from here to
    // the folder change matters.
    if (int e = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0)) return fail(system_text(e));
    if (options.capture_output) {
        int fds[2];
        // Close-on-exec keeps the pipe ends out of children that other threads start meanwhile; a
        // stray write end there would delay the end of the stream. The copies dup2 makes at 1 and
        // 2 lose that flag and survive.
        if (::pipe2(fds, O_CLOEXEC) != 0) return fail(system_text(errno));
        out_pipe = {fds[0], fds[1]};
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            const int e = errno;
            close_pipes_on_failure();
            return fail(system_text(e));
        }
        err_pipe = {fds[0], fds[1]};
        posix_spawn_file_actions_adddup2(&setup.actions, out_pipe.write, 1);
        posix_spawn_file_actions_adddup2(&setup.actions, err_pipe.write, 2);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The program file, when given as a descriptor, is started from the
    // child's descriptor 3 (which the child's interpreter of a script still
    // finds open); every other descriptor stays ours.
    const bool from_descriptor = options.program_descriptor >= 0;
    // program_fd may come to hold this object's descriptor, so it is declared outside the branch
    // and stays in scope until posix_spawn has returned.
    Fd moved_program;
    int program_fd = options.program_descriptor;
    if (from_descriptor && program_fd == kProgramSlot) {
        // dup2 onto itself would keep close-on-exec set: move it out of the way first.
        moved_program = Fd(::fcntl(program_fd, F_DUPFD_CLOEXEC, kProgramSlot + 1));
        if (!moved_program) {
            const int e = errno;
            close_pipes_on_failure();
            return fail(system_text(e));
        }
        program_fd = moved_program.get();
    }
    // Comes after the output copies because a pipe's write end may itself be number 3 here; by now
    // the child has already copied it to 1 or 2.
    if (from_descriptor) posix_spawn_file_actions_adddup2(&setup.actions, program_fd, kProgramSlot);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, from_descriptor ? kProgramSlot + 1 : 3);
    // The folder change happens before the program is executed, so a relative program path is
    // resolved from the working folder.
    if (!options.working_folder.empty()) {
        if (int e = posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_folder.c_str())) {
            close_pipes_on_failure();
            return fail(system_text(e));
        }
    }

    std::vector<std::string> argument_texts;
    argument_texts.push_back(options.program.string());
    argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
    // Filled only once argument_texts is complete: a later push_back could reallocate it and leave
    // these pointers dangling.
    std::vector<char*> argv;
    for (auto& a : argument_texts) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Borrows the strings of environ rather than copying them, so the environment must not be
    // modified until posix_spawn returns.
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        if (!is_removed(*e, options.removed_environment)) envp.push_back(*e);
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    // The link is resolved in the child, where number 3 is the program file; argv[0] still shows
    // the program path.
    const std::string started = from_descriptor ? "/proc/self/fd/" + std::to_string(kProgramSlot) : argument_texts.front();
    const int spawn_error = posix_spawn(&pid, started.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (spawn_error != 0) {
        close_pipes_on_failure();
        return fail(system_text(spawn_error));
    }

    Process child;
    child.pid_ = pid;
    child.cap_ = options.output_cap;
    // The parent has to give up its write ends, or the pipes would never report their end.
    // Non-blocking mode is set on the read ends alone, so the child's writes still block normally.
    if (options.capture_output) {
        ::close(out_pipe.write);
        ::close(err_pipe.write);
        child.out_fd_ = out_pipe.read;
        child.err_fd_ = err_pipe.read;
        ::fcntl(child.out_fd_, F_SETFL, ::fcntl(child.out_fd_, F_GETFL) | O_NONBLOCK);
        ::fcntl(child.err_fd_, F_SETFL, ::fcntl(child.err_fd_, F_GETFL) | O_NONBLOCK);
    }
    return child;
}

// The source is left with pid -1 and no pipes, so its waits fail with ECHILD and its kill_group
// does nothing.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), reaped_(other.reaped_), out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)), cap_(other.cap_), out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

// Closes the pipes held so far, but the child held so far is neither stopped nor waited for.
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        close_pipes();
        pid_ = std::exchange(other.pid_, -1);
        reaped_ = other.reaped_;
        out_fd_ = std::exchange(other.out_fd_, -1);
        err_fd_ = std::exchange(other.err_fd_, -1);
        cap_ = other.cap_;
        out_ = std::move(other.out_);
        err_ = std::move(other.err_);
    }
    return *this;
}

Process::~Process() { close_pipes(); }

void Process::close_pipes() {
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
    out_fd_ = err_fd_ = -1;
}

Result<std::optional<ExitStatus>> Process::try_wait() {
    // Needed because waitpid takes -1 as "any child" and could collect the status of an unrelated
    // one. A status can be collected once; a further call reports the kernel's ECHILD, so the
    // caller keeps the result.
    if (pid_ < 0) return fail(system_text(ECHILD));
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return std::optional<ExitStatus>();
        if (r == pid_) {
            reaped_ = true;
            return std::optional<ExitStatus>(decode_status(status));
        }
        if (errno != EINTR) return fail(system_text(errno));
    }
}

// Does not read the pipes: a child blocked on a full one would never end, so captured output is
// pumped before waiting here.
Result<ExitStatus> Process::wait() {
    if (pid_ < 0) return fail(system_text(ECHILD));
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, 0) == pid_) {
            reaped_ = true;
            return decode_status(status);
        }
        if (errno != EINTR) return fail(system_text(errno));
    }
}

bool Process::output_open() const { return out_fd_ >= 0 || err_fd_ >= 0; }

void Process::pump_output(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + duration;
    for (;;) {
        // The cast drops fractions, so less than a millisecond left counts as zero and ends the
        // loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return;
        std::array<pollfd, 2> watched{};
        nfds_t count = 0;
        // Open streams are packed to the front: with standard output closed, standard error sits
        // at index 0. That is why results are matched by descriptor below, not by position.
        if (out_fd_ >= 0) watched[count++] = {out_fd_, POLLIN, 0};
        if (err_fd_ >= 0) watched[count++] = {err_fd_, POLLIN, 0};
        if (count == 0) {
            // Nothing to read: wait out the rest of the interval like a sleep.
            ::poll(nullptr, 0, static_cast<int>(left.count()));
            return;
        }
        const int ready = ::poll(watched.data(), count, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            // Any event counts, not just POLLIN: a closed write end can show as POLLHUP alone, and
            // skipping it would make the loop spin without ever closing the stream.
            if (watched[i].revents == 0) continue;
            if (watched[i].fd == out_fd_) read_available(out_fd_, out_, cap_);
            else if (watched[i].fd == err_fd_) read_available(err_fd_, err_, cap_);
        }
        if (!output_open()) return;
    }
}

void Process::kill_group() const {
    // The child leads its own session, so its group id is its pid. Once the
    // leader is reaped the id stays reserved while any member lives, so the
    // signal cannot reach an unrelated process.
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
}

}  // namespace nolt::platform
