/*
 * Runs the harness as a child process and exchanges JSON with it, one object per line, over its
 * standard input and output. call() writes a command with a fresh id and sleeps until a reader
 * thread has stored the answer with that id; answers_ and closed_ are shared under mutex_, and
 * arrived_ signals changes. invoke() turns an answer into a Result, and poll() repeats invoke()
 * until a condition holds. The child is ended by finish(), kill_now() or the destructor, which all
 * collect it through reap(); once reaped_ is set, the pid is not used again.
 */
#include "e2e/harness_driver.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nolt::e2e {

std::filesystem::path HarnessDriver::default_harness() {
#ifdef NOLT_HARNESS_PATH
    return NOLT_HARNESS_PATH;
#else
    // posix_spawn does not search PATH, so this bare name is taken relative to the working
    // directory.
    return "nolt-harness";
#endif
}

HarnessDriver::HarnessDriver(Options options, const std::filesystem::path& stderr_file) {
    // A harness that dies must show up as a failed call, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args{options.harness.string()};
    if (!options.settings_file.empty()) args.insert(args.end(), {"--settings", options.settings_file.string()});
    if (!options.data_dir.empty()) args.insert(args.end(), {"--data-dir", options.data_dir.string()});
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change from here until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. A child holding the write end
    // of its own input would never see that input close. The dup2 copies on 0 and 1 do stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!stderr_file.empty()) posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With its own copy of out[1] open, the parent would never read end of file, and the reader
    // thread would not finish.
    close(in[0]);
    close(out[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    to_child_ = in[1];
    from_child_ = out[0];
    reader_ = std::thread([this] { read_answers(); });
}

// Closing the input asks the child to end. It gets 100 checks 50 ms apart, about 5 s, before it is
// killed.
HarnessDriver::~HarnessDriver() {
    if (!reaped_) {
        if (to_child_ >= 0) close(to_child_);
        to_child_ = -1;
        // A harness still busy after its input closed is ended, not waited on.
        for (int i = 0; i < 100 && !reaped_; ++i) {
            reap(WNOHANG);
            if (!reaped_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!reaped_) kill_now();
    }
    // The reader ends when the child's output closes. The descriptor is closed only after the
    // join, so the thread cannot read from a number that has been reused.
    if (reader_.joinable()) reader_.join();
    if (from_child_ >= 0) close(from_child_);
}

void HarnessDriver::read_answers() {
    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from_child_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        // A read can bring several lines or part of one: "a\nb\nc" yields two lines and leaves "c"
        // for the next read.
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            // With exceptions off, bad JSON gives a discarded value that is not an object, so
            // other output on the stream is skipped. A throw in this thread would end the test
            // program.
            auto line = nlohmann::json::parse(pending.substr(0, nl), nullptr, false);
            pending.erase(0, nl + 1);
            if (!line.is_object() || !line.contains("id") || !line["id"].is_number_integer()) continue;
            const long id = line["id"].get<long>();
            line.erase("id");
            std::lock_guard lock(mutex_);
            answers_[id] = std::move(line);
            arrived_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    // Wakes callers still waiting, so they fail at once when the child dies instead of sitting out
    // their timeout.
    closed_ = true;
    arrived_.notify_all();
}

nlohmann::json HarnessDriver::call(const std::string& command, const nlohmann::json& args,
                                   std::chrono::milliseconds timeout) {
    long id = 0;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
    }
    // dump() escapes line breaks inside strings, so the command stays on one line.
    const std::string line = nlohmann::json{{"cmd", command}, {"args", args}, {"id", id}}.dump() + "\n";
    if (to_child_ < 0 || write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return {{"err", "harness: no answer"}};
    }
    std::unique_lock lock(mutex_);
    // An answer that arrived before the output closed still counts, hence the second look into
    // answers_.
    if (!arrived_.wait_for(lock, timeout, [&] { return answers_.count(id) > 0 || closed_; }) || !answers_.count(id)) {
        return {{"err", "harness: no answer"}};
    }
    auto answer = std::move(answers_[id]);
    answers_.erase(id);
    return answer;
}

Result<nlohmann::json> HarnessDriver::invoke(const std::string& command, const nlohmann::json& args) {
    auto answer = call(command, args);
    if (answer.contains("ok")) return answer["ok"];
    return fail(answer.value("err", std::string("harness: malformed answer")));
}

Result<nlohmann::json> HarnessDriver::poll(const std::string& command, const std::function<bool(const nlohmann::json&)>& done,
                                           std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
                                           const std::function<void(const nlohmann::json&)>& seen) {
    return poll(command, nlohmann::json::object(), done, timeout, interval, seen);
}

Result<nlohmann::json> HarnessDriver::poll(const std::string& command, const nlohmann::json& args,
                                           const std::function<bool(const nlohmann::json&)>& done,
                                           std::chrono::milliseconds timeout, std::chrono::milliseconds interval,
                                           const std::function<void(const nlohmann::json&)>& seen) {
    // The deadline is checked after each attempt, so the command runs at least once. An error
    // answer does not stop the polling; it is reported only if it is the last one.
    const auto end = std::chrono::steady_clock::now() + timeout;
    nlohmann::json last;
    for (;;) {
        auto value = invoke(command, args);
        if (value) {
            last = *value;
            if (seen) seen(last);
            if (done(last)) return last;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return fail("timed out polling " + command + "; last answer " + (value ? last.dump() : value.error()));
        }
        std::this_thread::sleep_for(interval);
    }
}

void HarnessDriver::reap(int options) {
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs, and nothing is recorded.
    if (wait4(pid_, &status, options, &usage) != pid_) return;
    reaped_ = true;
    // A signal is reported as a shell does: SIGKILL, number 9, gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    peak_rss_kib_ = usage.ru_maxrss;
}

void HarnessDriver::kill_now() {
    // The pid of a collected process may already belong to another one.
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    reap(0);
    if (to_child_ >= 0) close(to_child_);
    to_child_ = -1;
}

// Waits without a limit for the child to end after its input closes. Later calls return the stored
// status.
int HarnessDriver::finish() {
    if (reaped_) return status_;
    if (to_child_ >= 0) close(to_child_);
    to_child_ = -1;
    reap(0);
    return status_;
}

}  // namespace nolt::e2e
