/*
 * Keeps one process-wide mutex and a poisoned flag behind ModDownloadLock. try_take acquires the
 * mutex without waiting, and the destructor sets the flag if the holder is being unwound by an
 * exception.
 */
#include "modrinth/install_lock.hpp"

#include <atomic>
#include <exception>

namespace nolt::modrinth {
namespace {

struct LockState {
    std::mutex mutex;
    std::atomic<bool> poisoned{false};
};

// Allocated once and never freed, so the mutex stays usable during static destruction.
LockState& state() {
    static auto* s = new LockState();
    return *s;
}

}  // namespace

Result<ModDownloadLock> ModDownloadLock::try_take() {
    std::unique_lock lock(state().mutex, std::try_to_lock);
    // The flag is read with the mutex held; when poisoned, the local lock releases it on return.
    if (!lock.owns_lock() || state().poisoned.load()) return fail(kInstallBusyMessage);
    return ModDownloadLock(std::move(lock));
}

ModDownloadLock::ModDownloadLock(std::unique_lock<std::mutex> lock)
    : lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {}

// The source no longer owns the mutex, so its destructor cannot poison the state.
ModDownloadLock::ModDownloadLock(ModDownloadLock&& other) noexcept
    : lock_(std::move(other.lock_)), exceptions_at_start_(other.exceptions_at_start_) {}

ModDownloadLock::~ModDownloadLock() {
    // Runs before lock_ is destroyed, so the flag is set before the mutex is released. Comparing
    // counts ignores exceptions already in flight at construction.
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_start_) state().poisoned.store(true);
}

#ifdef NOLT_TEST_HOOKS
void ModDownloadLock::set_poisoned_for_tests(bool poisoned) { state().poisoned.store(poisoned); }
#endif

}  // namespace nolt::modrinth
