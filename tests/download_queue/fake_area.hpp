// A stand-in installation area for the queue's tests: it keeps the contract
// of every area thread (progress into its record, cancel polled, final word
// written before the running flag is cleared) and is steered by the test.
#pragma once
#include "download_queue/phase_work.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace nolt::download_queue::testing {

class FakeArea {
public:
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};

    // The word the next run ends with, and its message.
    void finish_with(std::string word, std::string message);
    // Lets a run that waits go on to its end.
    void release();
    // Runs wait for release() (or the cancel flag) before they end.
    void hold_runs(bool hold);
    int runs() const { return runs_.load(); }
    // What the last run was started with (game version or Java folder).
    std::string last_argument() const;
    std::string prepared_message() const;
    // The name of the thread the last run ran on.
    std::string run_thread() const;

    // A loader area whose texts and thread name are made from `name`:
    // thread "fake-<name>", busy text "<name> busy", preparing "<name> catalog…".
    void register_as_loader(LoaderArea area, const std::string& name);
    void register_as_java(std::filesystem::path base);

private:
    void run(const std::string& argument);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool hold_ = false;
    bool released_ = false;
    std::string final_word_ = "done";
    std::string final_message_ = "ok";
    std::string last_argument_;
    std::string prepared_message_;
    std::string run_thread_;
    LoaderStatus status_;
    std::atomic<int> runs_{0};
};

}  // namespace nolt::download_queue::testing
