/*
 * Plays a loader or Java installation for the download queue without installing anything.
 * Registering hands over callbacks that capture this object, so it must outlive their use. The
 * prepare callback resets the status, run fills in fixed progress, may wait until released or
 * cancelled, and then sets the final state; snapshot copies the status under the lock. mutex_
 * guards the status and the settings, while running and cancel are shared by pointer.
 */
#include "fake_area.hpp"

#include "core/task_runtime.hpp"

#include <chrono>

namespace nolt::download_queue::testing {

void FakeArea::finish_with(std::string word, std::string message) {
    std::lock_guard lock(mutex_);
    final_word_ = std::move(word);
    final_message_ = std::move(message);
}

void FakeArea::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    wake_.notify_all();
}

// Either value also forgets an earlier release, so release() must come after hold_runs(true), or
// the run waits until it is cancelled.
void FakeArea::hold_runs(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    released_ = false;
}

std::string FakeArea::last_argument() const {
    std::lock_guard lock(mutex_);
    return last_argument_;
}

std::string FakeArea::prepared_message() const {
    std::lock_guard lock(mutex_);
    return prepared_message_;
}

std::string FakeArea::run_thread() const {
    std::lock_guard lock(mutex_);
    return run_thread_;
}

void FakeArea::run(const std::string& argument) {
    ++runs_;
    std::unique_lock lock(mutex_);
    last_argument_ = argument;
    run_thread_ = tasks::current_thread_name();
    status_.state = "downloading";
    status_.files_total = 4;
    status_.files_done = 1;
    status_.transferred = 1000;
    while (hold_ && !released_ && !cancel.load()) wake_.wait_for(lock, std::chrono::milliseconds(5));
    // The wait above wakes every 5 ms to look at cancel, as setting that flag does not notify
    // wake_. Cancel wins over a release, and files_done then stays at 1 of 4.
    if (cancel.load()) {
        status_.state = "cancelled";
        status_.message = "stopped";
    } else {
        status_.state = final_word_;
        status_.message = final_message_;
        status_.files_done = 4;
    }
    lock.unlock();
    // Comes last, after the final status is stored: a reader that sees false through an acquire
    // load also sees the finished status.
    running.store(false, std::memory_order_release);
}

void FakeArea::register_as_loader(LoaderArea area, const std::string& name) {
    LoaderWork work;
    work.flags = {&running, &cancel};
    work.thread_name = "fake-" + name;
    work.busy_message = name + " busy";
    work.preparing_message = name + " catalog…";
    work.prepare = [this](const std::string& game, const std::string& message) {
        std::lock_guard lock(mutex_);
        status_ = LoaderStatus{"preparing", game, "", message, 0, 0, 0, 0};
        prepared_message_ = message;
    };
    work.snapshot = [this] {
        std::lock_guard lock(mutex_);
        return status_;
    };
    work.run = [this](const std::filesystem::path&, const std::string& version) { run(version); };
    register_loader_work(area, std::move(work));
}

void FakeArea::register_as_java(std::filesystem::path base) {
    JavaWork work;
    work.flags = {&running, &cancel};
    work.base_dir = [base]() -> Result<std::filesystem::path> { return base; };
    work.dir_for_major = [](const std::filesystem::path& b, const std::string& major) -> Result<std::filesystem::path> {
        // The base folder serves version 21 and an unnamed one; 8 and 17 are its siblings, so a
        // base of /d/java-21 gives /d/java-8. Others, such as 11, are refused.
        if (major.empty() || major == "21") return b;
        if (major == "8" || major == "17") return b.parent_path() / ("java-" + major);
        return fail("Nieobsługiwana wersja Java.");
    };
    work.prepare = [this](const std::filesystem::path&, const std::string& message) {
        std::lock_guard lock(mutex_);
        status_ = LoaderStatus{"preparing", "", "", message, 0, 0, 0, 0};
        prepared_message_ = message;
    };
    work.fail_start = [this](const std::string& text) {
        std::lock_guard lock(mutex_);
        status_.state = "error";
        status_.message = text;
    };
    work.snapshot = [this](const std::filesystem::path&) {
        std::lock_guard lock(mutex_);
        return JavaProgress{status_.state, status_.message, status_.files_done, status_.files_total, 500, 2000};
    };
    // Joins both arguments into one string that last_argument() can show: /d/java-21 with install
    // set gives /d/java-21+install.
    work.run = [this](const std::filesystem::path& dir, bool install) { run(dir.string() + (install ? "+install" : "+check")); };
    register_java_work(std::move(work));
}

}  // namespace nolt::download_queue::testing
