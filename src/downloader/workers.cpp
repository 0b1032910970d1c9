#include "downloader/workers.hpp"

#include "core/digest.hpp"
#include "core/file_verify.hpp"
#include "core/plain_files.hpp"
#include "core/safe_path.hpp"
#include "core/temp_sibling.hpp"
#include "downloader/flags.hpp"
#include "downloader/install_status.hpp"
#include "downloader/metadata.hpp"
#include "platform/file_system.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace nolt::downloader {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr const char* kLengthMismatch = "Rozmiar odpowiedzi niezgodny z metadanymi.";
constexpr const char* kLargerThanDeclared = "Plik jest większy niż zadeklarowano.";
constexpr const char* kDownloadMismatch = "Suma lub rozmiar pobranego pliku nie zgadza się z Mojang.";
constexpr const char* kReadBackFailed = "Zapisany plik gry nie przeszedł kontroli integralności.";

std::atomic<std::int64_t> g_retry_pause_ms{350};

void count_transferred(std::uint64_t bytes) {
    if (auto state = vanilla_state().lock("")) (*state)->status.transferred += bytes;
}

void count_done(const DownloadTask& task, std::uint64_t downloaded) {
    if (auto state = vanilla_state().lock("")) {
        InstallStatus& s = (*state)->status;
        s.files_done += 1;
        s.bytes_done += task.size;
        s.downloaded += downloaded;
    }
}

// Streams the body into `file`, hashing and counting as it goes.
Result<void> receive_body(http::Response& response, const platform::Fd& file, const DownloadTask& task) {
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    Digest digest(DigestKind::sha1);
    std::array<char, kChunkBytes> chunk;  // filled by each read before use
    std::uint64_t received = 0;
    for (;;) {
        NOLT_TRY(std::size_t n, response.read(chunk));
        if (n == 0) break;
        if (n > task.size - received) return fail(kLargerThanDeclared);
        const std::string_view piece(chunk.data(), n);
        if (auto written = platform::write_all(file, piece); !written) return fail(written.error().text());
        digest.update(piece);
        received += n;
        count_transferred(n);
        if (cancel.load()) return fail(kDownloadCancelledMessage);
    }
    if (received != task.size || digest.finish_hex() != task.sha1) return fail(kDownloadMismatch);
    return {};
}

void record_failure(DownloadRun& run, std::string message) {
    if (run.failed.exchange(true)) return;
    if (auto first = run.first_error.lock("")) **first = std::move(message);
}

// A downloaded file whose size and SHA-1 agree, waiting to be flushed, read
// back and moved into place.
struct Received {
    Received(HeldTarget t, std::filesystem::path name, platform::Fd f)
        : target(std::move(t)), temp_name(std::move(name)), file(std::move(f)), temp(target.folder, temp_name) {}
    HeldTarget target;
    std::filesystem::path temp_name;
    platform::Fd file;
    TempFileGuard temp;
};

// The first steps of a task, up to the received body: nothing when the file
// on disk is already valid.
Result<std::unique_ptr<Received>> receive_file(const http::Client& client, HeldFolders& folders,
                                               const DownloadTask& task) {
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    NOLT_TRY(HeldTarget target, folders.join(task.path));
    // Temporary files a killed earlier run left here; this process's own are
    // never taken, so the other workers may already be writing beside them.
    if (target.first_in_folder) remove_abandoned_temp_files(*target.folder);
    NOLT_TRY(const bool valid, verify_existing_file(*target.folder, target.name, task, cancel));
    if (valid) return nullptr;
    NOLT_TRY(const std::filesystem::path temp_path, temp_sibling_path(target.path));
    NOLT_TRY(http::Response response, mojang_get(client, task.url));
    if (auto announced = response.announced_length(); announced && *announced != task.size) {
        return fail(kLengthMismatch);
    }
    auto file = platform::create_new_file(*target.folder, temp_path.filename());
    if (!file) return fail(file.error().text());
    auto received = std::make_unique<Received>(std::move(target), temp_path.filename(), std::move(*file));
    NOLT_TRY_VOID(receive_body(response, received->file, task));
    return received;
}

// Step 11: the received file flushed to the disk and closed. Nothing here
// allocates while it succeeds, so the helper thread that runs it keeps no heap
// of its own.
Result<void> flush_file(Received& received) {
    if (auto flushed = platform::flush_to_disk(received.file); !flushed) return fail(flushed.error().text());
    if (auto closed = received.file.close(); !closed) return fail(closed.error().text());
    return {};
}

// Steps 12 to 14: the flushed file read back, then moved over the target.
Result<void> place_file(Received& received, const DownloadTask& task) {
    const platform::Fd& folder = *received.target.folder;
    NOLT_TRY(const bool written_ok, verify_existing_file(folder, received.temp_name, task, vanilla_cancel_flag()));
    if (!written_ok) return fail(kReadBackFailed);
    NOLT_TRY_VOID(check_plain_file_or_absent(folder, received.target.name));
    if (auto renamed = platform::rename_over(folder, received.temp_name, received.target.name); !renamed) {
        return fail(renamed.error().text());
    }
    received.temp.keep();
    return {};
}

// An unexpected failure inside a step counts as a failed attempt.
template <class Step>
auto guarded(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// Flushes one worker's last file on a thread of its own while the worker
// fetches its next one, so the wait for the disk overlaps the network.
class Flusher {
public:
    struct Flushed {
        std::unique_ptr<Received> received;
        Result<void> outcome;
    };

    Flusher() = default;
    ~Flusher() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Flusher(const Flusher&) = delete;
    Flusher& operator=(const Flusher&) = delete;

    // Hands over a file; the one before must have been collected. The thread
    // starts with the first file, so a run that only checks files starts none.
    void hand(std::unique_ptr<Received> received) {
        if (!started_) start();
        if (!thread_.joinable()) {
            Result<void> outcome = guarded([&] { return flush_file(*received); });
            done_ = Flushed{std::move(received), std::move(outcome)};
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(received);
        }
        changed_.notify_all();
    }

    // The file handed over last, once its flush has ended.
    Flushed collect() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_.has_value(); });
        Flushed flushed = std::move(*done_);
        done_.reset();
        return flushed;
    }

private:
    void start() {
        started_ = true;
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // Without the thread each file is flushed by the worker itself.
        }
    }

    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || job_; });
            if (!job_) return;
            std::unique_ptr<Received> job = std::move(job_);
            lock.unlock();
            Result<void> outcome = guarded([&] { return flush_file(*job); });
            lock.lock();
            done_ = Flushed{std::move(job), std::move(outcome)};
            changed_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<Received> job_;
    std::optional<Flushed> done_;
    bool stop_ = false;
    bool started_ = false;
};

// What the workers of one run share besides the run itself.
struct WorkerShare {
    HeldFolders folders;
    std::vector<std::size_t> order;  // the task taken at each value of next_index
};

// After a failed first attempt: the pause and the second attempt, unless the
// install is being cancelled. True when the task ended well (it is counted);
// false when it failed for good (the run's failure is recorded).
bool retry_or_fail(DownloadRun& run, HeldFolders& folders, const DownloadTask& task, std::string error) {
    Result<std::uint64_t> result = fail(std::move(error));
    if (!vanilla_cancel_flag().load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_retry_pause_ms.load()));
        result = guarded([&] { return download_and_verify_file(*run.client, folders, task); });
    }
    if (!result) {
        record_failure(run, task.path + ": " + result.error());
        return false;
    }
    count_done(task, *result);
    return true;
}

void download_worker(DownloadRun& run, WorkerShare& share) {
    HeldFolders& folders = share.folders;
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    Flusher flusher;
    const DownloadTask* flushing = nullptr;
    // Finishes the file being flushed: false when it failed for good.
    const auto collect = [&] {
        if (!flushing) return true;
        const DownloadTask& task = *std::exchange(flushing, nullptr);
        Flusher::Flushed flushed = flusher.collect();
        Result<void> placed =
            flushed.outcome ? guarded([&] { return place_file(*flushed.received, task); }) : flushed.outcome;
        flushed.received.reset();  // removes the temporary file of a failed attempt
        if (!placed) return retry_or_fail(run, folders, task, placed.error());
        count_done(task, task.size);
        return true;
    };
    for (;;) {
        if (run.failed.load() || cancel.load()) break;
        const std::size_t index = run.next_index.fetch_add(1);
        if (index >= run.tasks.size()) break;
        const DownloadTask& task = run.tasks[share.order[index]];
        auto received = guarded([&] { return receive_file(*run.client, folders, task); });
        const bool earlier_ok = collect();
        if (!received) {
            if (!earlier_ok || !retry_or_fail(run, folders, task, received.error())) break;
        } else if (!*received) {
            count_done(task, 0);
        } else {
            // A file already received still runs to its end after a failure.
            flusher.hand(std::move(*received));
            flushing = &task;
        }
        if (!earlier_ok) break;
    }
    collect();
}

}  // namespace

std::vector<std::size_t> spread_task_order(std::size_t count, std::size_t stretches) {
    std::vector<std::size_t> order;
    order.reserve(count);
    if (stretches == 0) stretches = 1;
    const auto begin_of = [&](std::size_t s) { return count * s / stretches; };
    for (std::size_t rank = 0; order.size() < count; ++rank) {
        for (std::size_t s = 0; s < stretches; ++s) {
            if (begin_of(s) + rank < begin_of(s + 1)) order.push_back(begin_of(s) + rank);
        }
    }
    return order;
}

std::vector<std::size_t> task_order(const std::vector<DownloadTask>& tasks, std::size_t stretches) {
    std::vector<std::size_t> order;
    std::vector<std::size_t> rest;
    order.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) (tasks[i].size >= kLargeFileBytes ? order : rest).push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return tasks[a].size > tasks[b].size; });
    for (const std::size_t k : spread_task_order(rest.size(), stretches)) order.push_back(rest[k]);
    return order;
}

Result<std::uint64_t> download_and_verify_file(const http::Client& client, HeldFolders& folders,
                                               const DownloadTask& task) {
    NOLT_TRY(std::unique_ptr<Received> received, receive_file(client, folders, task));
    if (!received) return std::uint64_t{0};
    NOLT_TRY_VOID(flush_file(*received));
    NOLT_TRY_VOID(place_file(*received, task));
    return task.size;
}

void run_download_workers(DownloadRun& run) {
    std::vector<std::thread> workers;
    workers.reserve(kDownloadWorkers);
    WorkerShare share{HeldFolders(run.game_root), task_order(run.tasks, kDownloadWorkers)};
    for (std::size_t i = 0; i < kDownloadWorkers; ++i) {
        try {
            workers.emplace_back([&run, &share] { download_worker(run, share); });
        } catch (const std::system_error& e) {
            // Fewer workers still finish the plan; with none, the run fails.
            if (workers.empty()) record_failure(run, e.code().message());
            break;
        }
    }
    for (std::thread& worker : workers) worker.join();
}

#ifdef NOLT_TEST_HOOKS
void set_retry_pause_for_tests(std::chrono::milliseconds pause) { g_retry_pause_ms.store(pause.count()); }
#endif

}  // namespace nolt::downloader
