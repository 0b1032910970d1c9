/*
 * Keeps the state shared by the whole process for one modpack install at a time: a lock, a cancel
 * flag and a progress record. begin_pack_install takes the lock, clears the flag and starts the
 * record; the install then updates the counters and polls the flag, and end_pack_install writes
 * the outcome and clears the flag. Cancel requests and outcomes are both handled under the
 * record's lock, which settles their order.
 */
#include "pack_install/pack_progress.hpp"

#include <atomic>
#include <exception>

namespace nolt::pack_install {
namespace {

// A std::mutex is simply unlocked when its holder leaves by an exception, so the separate flag
// remembers that this happened.
struct LockState {
    std::mutex mutex;
    std::atomic<bool> abandoned{false};
};

LockState& lock_state() {
    // Allocated once and never deleted, so the lock stays usable for code that runs during process
    // exit.
    static auto* s = new LockState();
    return *s;
}

// Runs `change` on the record under its lock; an abandoned record stays as it is.
template <class Change>
void write_progress(Change&& change) {
    auto held = pack_progress_state().lock(kPoisonedLockMessage);
    if (held) change(**held);
}

std::atomic<bool>& cancel_flag() {
    static auto* flag = new std::atomic<bool>(false);
    return *flag;
}

}  // namespace

const std::atomic<bool>& pack_cancel_flag() { return cancel_flag(); }

PackProgress pack_progress_snapshot() { return pack_progress_state().snapshot("").value_or(PackProgress{}); }

nlohmann::ordered_json pack_progress_json(const PackProgress& progress) {
    nlohmann::ordered_json out;
    out["state"] = progress.state;
    out["done"] = progress.done;
    out["total"] = progress.total;
    out["verifiedBytes"] = progress.verified_bytes;
    out["message"] = progress.message;
    return out;
}

Result<void> check_pack_cancel() {
    if (cancel_flag().load()) return fail(kPackCancelledMessage);
    return {};
}

void request_pack_cancel() {
    // Under the record's lock, so an install that ends meanwhile either sees
    // the flag or has already cleared it for good.
    write_progress([](PackProgress& progress) {
        if (progress.state == "running") cancel_flag().store(true);
    });
}

void start_pack_progress() {
    write_progress([](PackProgress& progress) {
        // Replaces the whole record, so no counter or message of the previous install remains.
        progress = PackProgress{"running", 0, 0, 0, kVerifyingArchiveMessage};
    });
}

void set_pack_download_total(std::uint64_t total) {
    write_progress([total](PackProgress& progress) {
        progress.total = total;
        progress.message = kDownloadingFilesMessage;
    });
}

void count_pack_download(std::uint64_t size) {
    write_progress([size](PackProgress& progress) {
        ++progress.done;
        progress.verified_bytes += size;
    });
}

void count_pack_override() {
    write_progress([](PackProgress& progress) { ++progress.done; });
}

namespace {

// Must run under the record's lock and before the cancel flag is cleared, because the flag decides
// between "cancelled" and "error". A success stays "done" even if a cancel came too late to be
// noticed.
void record_outcome(PackProgress& progress, const Result<void>& outcome) {
    if (outcome) {
        progress.state = "done";
        progress.message = kPackFilesReadyMessage;
    } else {
        progress.state = cancel_flag().load() ? "cancelled" : "error";
        progress.message = outcome.error();
    }
}

}  // namespace

void finish_pack_progress(const Result<void>& outcome) {
    write_progress([&outcome](PackProgress& progress) { record_outcome(progress, outcome); });
}

Result<PackLock> PackLock::try_take() {
    std::unique_lock lock(lock_state().mutex, std::try_to_lock);
    // When the mutex was free but marked abandoned, the local lock releases it again on return and
    // the caller still gets the busy message.
    if (!lock.owns_lock() || lock_state().abandoned.load()) return fail(kPackBusyMessage);
    return PackLock(std::move(lock));
}

// The count at the start lets the destructor recognise a new exception. A lock taken while one is
// already in flight stores 1; a normal exit still sees 1 and marks nothing, while a further
// exception makes it 2.
PackLock::PackLock(std::unique_lock<std::mutex> lock)
    : lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {}

// The moved-from object no longer owns the mutex, so its destructor marks nothing.
PackLock::PackLock(PackLock&& other) noexcept
    : lock_(std::move(other.lock_)), exceptions_at_start_(other.exceptions_at_start_) {}

PackLock::~PackLock() {
    // The mark is stored before lock_ is destroyed and frees the mutex, so the next holder is sure
    // to see it.
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_start_) lock_state().abandoned.store(true);
}

Result<PackLock> begin_pack_install() {
    NOLT_TRY(PackLock lock, PackLock::try_take());
    // Cleared only once the lock is held, or a refused second install would wipe the running one's
    // cancel. It also precedes the "running" state, so a cancel accepted after that is not lost.
    cancel_flag().store(false);
    start_pack_progress();
    return lock;
}

void end_pack_install(const Result<void>& outcome) {
    // One hold of the record's lock for both, so a cancel that arrives now
    // either counts for this install or finds it ended.
    write_progress([&outcome](PackProgress& progress) {
        record_outcome(progress, outcome);
        cancel_flag().store(false);
    });
    cancel_flag().store(false);  // also when the record was abandoned
}

#ifdef NOLT_TEST_HOOKS
void PackLock::set_abandoned_for_tests(bool abandoned) { lock_state().abandoned.store(abandoned); }
bool pack_cancel_requested_for_tests() { return cancel_flag().load(); }
void reset_pack_progress_for_tests() {
    write_progress([](PackProgress& progress) { progress = PackProgress{}; });
    cancel_flag().store(false);
}
#endif

}  // namespace nolt::pack_install
