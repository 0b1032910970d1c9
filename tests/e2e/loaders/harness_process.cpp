/*
 * Runs a child process with its standard input and output on pipes and turns line-by-line JSON
 * traffic into blocking calls. A call writes one request line with a fresh id, then waits until an
 * answer with that id is in a shared queue, which a reader thread fills from the child's output.
 * The mutex guards the queue and the closed flag, and the condition variable signals a change to
 * either. Destruction closes the child's input first, then reaps the child, then joins the reader.
 */
#include "harness_process.hpp"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nolt::e2e {

HarnessProcess::HarnessProcess(const std::filesystem::path& harness, const std::vector<std::string>& arguments) {
    // A harness that dies must show up as a failed call, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the dup2 copies at 0 and 1 do not
    // carry the flag. A child holding the write end of its own input would never see end of input.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv_text{harness.string()};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, harness.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + harness.string());
    reader_ = std::thread([this] { read_answers(); });
}

HarnessProcess::~HarnessProcess() {
    ::close(to_child_);
    // The harness ends once every answer is out; a stuck one is stopped.
    for (int i = 0; i < 200; ++i) {
        // 200 tries of 50 ms give the child about 10 seconds to end by itself.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // The reader ends when the child's side of the pipe closes, so the join comes after the child
    // is reaped and before the descriptor is closed.
    reader_.join();
    ::close(from_child_);
}

void HarnessProcess::read_answers() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(from_child_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        // One read may hold several lines or part of one; an unfinished tail stays in pending for
        // the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            // With exceptions off, a line that is not JSON becomes a discarded value, which call()
            // passes over.
            auto answer = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
            arrived_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
}

nlohmann::json HarnessProcess::call(const std::string& command, const nlohmann::json& args,
                                    std::chrono::milliseconds timeout) {
    const int id = next_id_++;
    const std::string line = nlohmann::json{{"id", id}, {"cmd", command}, {"args", args}}.dump() + "\n";
    if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return {{"err", "harness input closed"}};
    }
    std::unique_lock lock(mutex_);
    // Fixed once, so wake-ups for other answers do not extend the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (auto it = answers_.begin(); it != answers_.end(); ++it) {
            if (it->is_object() && it->value("id", 0) == id) {
                nlohmann::json answer = std::move(*it);
                answers_.erase(it);
                answer.erase("id");
                return answer;
            }
        }
        // Checked after the scan, so an answer that came before the output closed is still
        // returned.
        if (closed_) return {{"err", "harness ended"}};
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout) return {{"err", "timeout"}};
    }
}

}  // namespace nolt::e2e
