// Drives one nolt-harness process: a request per line on its standard input,
// answers matched by id from its standard output.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace nolt::e2e {

class HarnessProcess {
public:
    HarnessProcess(const std::filesystem::path& harness, const std::vector<std::string>& arguments);
    ~HarnessProcess();
    HarnessProcess(const HarnessProcess&) = delete;
    HarnessProcess& operator=(const HarnessProcess&) = delete;

    // The whole answer ({"ok": ...} or {"err": "..."}); {"err": "timeout"}
    // when none arrives in time.
    nlohmann::json call(const std::string& command, const nlohmann::json& args = nlohmann::json::object(),
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    void read_answers();

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<nlohmann::json> answers_;
    bool closed_ = false;
    int next_id_ = 1;
};

}  // namespace nolt::e2e
