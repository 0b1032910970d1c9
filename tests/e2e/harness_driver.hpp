// Drives one nolt-harness process for end-to-end tests: one JSON request per
// line on its standard input, answers matched by id from its standard output.
// Shared by the install, Java and loader end-to-end suites.
#pragma once
#include "core/result.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace nolt::e2e {

class HarnessDriver {
public:
    struct Options {
        std::filesystem::path harness = default_harness();
        std::filesystem::path settings_file;  // --settings, when not empty
        std::filesystem::path data_dir;       // --data-dir, when not empty
    };

    // `stderr_file`, when not empty, receives the harness's standard error.
    explicit HarnessDriver(Options options, const std::filesystem::path& stderr_file = {});
    ~HarnessDriver();
    HarnessDriver(const HarnessDriver&) = delete;
    HarnessDriver& operator=(const HarnessDriver&) = delete;

    // The whole answer line ({"ok": ...} or {"err": "..."}, "id" removed);
    // {"err": "harness: no answer"} when none arrives in time or it died.
    nlohmann::json call(const std::string& command, const nlohmann::json& args = nlohmann::json::object(),
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The answer's value, or its error text.
    Result<nlohmann::json> invoke(const std::string& command, const nlohmann::json& args = nlohmann::json::object());

    // Calls `command` every `interval` until `done` holds for its answer's
    // value (errors count as not done); the last value, or an error text at
    // the time-out. `seen` gets every value on the way.
    Result<nlohmann::json> poll(const std::string& command, const std::function<bool(const nlohmann::json&)>& done,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                                const std::function<void(const nlohmann::json&)>& seen = nullptr);
    // The same with arguments for `command`.
    Result<nlohmann::json> poll(const std::string& command, const nlohmann::json& args,
                                const std::function<bool(const nlohmann::json&)>& done,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                                const std::function<void(const nlohmann::json&)>& seen = nullptr);

    pid_t pid() const { return pid_; }
    // Ends the process at once with SIGKILL and reaps it.
    void kill_now();
    // Closes its standard input and waits for its exit status.
    int finish();
    // The peak resident memory wait4 reported, in KiB, once it has ended.
    // Linux counts the spawning parent's memory before exec in it too.
    long peak_rss_kib() const { return peak_rss_kib_; }

    // The harness built next to the tests (compile definition NOLT_HARNESS_PATH).
    static std::filesystem::path default_harness();

private:
    void read_answers();

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<long, nlohmann::json> answers_;
    bool closed_ = false;
    long next_id_ = 1;
    bool reaped_ = false;
    int status_ = -1;
    long peak_rss_kib_ = 0;

    void reap(int options);
};

}  // namespace nolt::e2e
