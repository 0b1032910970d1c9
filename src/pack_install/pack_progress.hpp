// The modpack install's process-wide items: the pack lock that lets one
// install run at a time, the cancel flag, and the progress record the page
// polls.
#pragma once
#include "core/guarded.hpp"
#include "core/result.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace nolt::pack_install {

inline constexpr const char* kPackBusyMessage = "Trwa już instalacja paczki.";
inline constexpr const char* kPackCancelledMessage = "Instalacja paczki anulowana.";
inline constexpr const char* kVerifyingArchiveMessage = "Weryfikowanie archiwum…";
inline constexpr const char* kDownloadingFilesMessage = "Pobieranie wymaganych plików paczki…";
inline constexpr const char* kPackFilesReadyMessage = "Pliki paczki przygotowane.";

// Its state word is empty before any install, then "running", "done",
// "error" or "cancelled".
struct PackProgress {
    std::string state;
    std::uint64_t done = 0;   // files written (downloads and overrides)
    std::uint64_t total = 0;  // files to write, 0 until the plan is known
    std::uint64_t verified_bytes = 0;  // sizes of the downloads written
    std::string message;
};

inline Guarded<PackProgress>& pack_progress_state() { return process_wide<PackProgress>(); }

// A copy of the record; the empty record when its lock was abandoned.
PackProgress pack_progress_snapshot();
// {state, done, total, verifiedBytes, message}.
nlohmann::ordered_json pack_progress_json(const PackProgress& progress);

// Success, or kPackCancelledMessage once a cancel was asked for.
Result<void> check_pack_cancel();
// The cancel flag itself, for a download that must see it while it waits.
const std::atomic<bool>& pack_cancel_flag();
// The cancel command: sets the flag only while an install runs.
void request_pack_cancel();

// The writers of the record (each leaves an abandoned record unchanged).
void start_pack_progress();
void set_pack_download_total(std::uint64_t total);
void count_pack_download(std::uint64_t size);
void count_pack_override();
// Success -> "done"; a failure -> "cancelled" when the cancel flag is set,
// else "error", with the failure's message. The counters stay.
void finish_pack_progress(const Result<void>& outcome);

// The pack lock: tried, never waited for. A holder that leaves by an
// exception marks it abandoned, and it counts as held from then on.
class PackLock {
public:
    // The lock, or kPackBusyMessage.
    static Result<PackLock> try_take();
    PackLock(PackLock&& other) noexcept;
    PackLock(const PackLock&) = delete;
    PackLock& operator=(const PackLock&) = delete;
    PackLock& operator=(PackLock&&) = delete;
    ~PackLock();

#ifdef NOLT_TEST_HOOKS
    static void set_abandoned_for_tests(bool abandoned);
#endif

private:
    explicit PackLock(std::unique_lock<std::mutex> lock);
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_ = 0;
};

// The start of an install: the pack lock (else kPackBusyMessage, the record
// left as it is), then the cancel flag cleared and the progress started.
Result<PackLock> begin_pack_install();
// The end of an install, before its lock is released: the progress finished
// with the outcome, then the cancel flag cleared, so a cancel never outlives
// the install it was meant for.
void end_pack_install(const Result<void>& outcome);

// `body` as one whole install between begin_pack_install and
// end_pack_install.
template <class Body>
auto run_pack_install(Body&& body) -> decltype(body()) {
    NOLT_TRY(PackLock lock, begin_pack_install());
    auto result = body();
    end_pack_install(result ? Result<void>() : Result<void>(fail(result.error())));
    return result;
}

#ifdef NOLT_TEST_HOOKS
bool pack_cancel_requested_for_tests();
void reset_pack_progress_for_tests();
#endif

}  // namespace nolt::pack_install
