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

#include <array>
#include <chrono>
#include <thread>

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
    std::array<char, kChunkBytes> chunk{};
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

// One attempt; an unexpected failure inside counts as a failed attempt.
Result<std::uint64_t> attempt(const DownloadRun& run, HeldFolders& folders, const DownloadTask& task) {
    try {
        return download_and_verify_file(*run.client, folders, task);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// What the workers of one run share besides the run itself.
struct WorkerShare {
    HeldFolders folders;
    std::vector<std::size_t> order;  // the task taken at each value of next_index
};

void download_worker(DownloadRun& run, WorkerShare& share) {
    HeldFolders& folders = share.folders;
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    for (;;) {
        if (run.failed.load() || cancel.load()) return;
        const std::size_t index = run.next_index.fetch_add(1);
        if (index >= run.tasks.size()) return;
        const DownloadTask& task = run.tasks[share.order[index]];
        auto result = attempt(run, folders, task);
        if (!result && !cancel.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(g_retry_pause_ms.load()));
            result = attempt(run, folders, task);
        }
        if (!result) {
            record_failure(run, task.path + ": " + result.error());
            return;
        }
        count_done(task, *result);
    }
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

Result<std::uint64_t> download_and_verify_file(const http::Client& client, HeldFolders& folders,
                                               const DownloadTask& task) {
    const std::atomic<bool>& cancel = vanilla_cancel_flag();
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    NOLT_TRY(const HeldTarget target, folders.join(task.path));
    const platform::Fd& folder = *target.folder;
    NOLT_TRY(const bool valid, verify_existing_file(folder, target.name, task, cancel));
    if (valid) return std::uint64_t{0};
    NOLT_TRY(const std::filesystem::path temp_path, temp_sibling_path(target.path));
    const std::filesystem::path temp_name = temp_path.filename();
    NOLT_TRY(http::Response response, mojang_get(client, task.url));
    if (auto announced = response.announced_length(); announced && *announced != task.size) {
        return fail(kLengthMismatch);
    }
    auto file = platform::create_new_file(folder, temp_name);
    if (!file) return fail(file.error().text());
    TempFileGuard temp(target.folder, temp_name);
    NOLT_TRY_VOID(receive_body(response, *file, task));
    if (auto flushed = platform::flush_to_disk(*file); !flushed) return fail(flushed.error().text());
    if (auto closed = file->close(); !closed) return fail(closed.error().text());
    NOLT_TRY(const bool written_ok, verify_existing_file(folder, temp_name, task, cancel));
    if (!written_ok) return fail(kReadBackFailed);
    NOLT_TRY_VOID(check_plain_file_or_absent(folder, target.name));
    if (auto renamed = platform::rename_over(folder, temp_name, target.name); !renamed) {
        return fail(renamed.error().text());
    }
    temp.keep();
    return task.size;
}

void run_download_workers(DownloadRun& run) {
    std::vector<std::thread> workers;
    workers.reserve(kDownloadWorkers);
    WorkerShare share{HeldFolders(run.game_root), spread_task_order(run.tasks.size(), kDownloadWorkers)};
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
