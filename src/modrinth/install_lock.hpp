// The one lock that lets a single install into an instance run at a time (the
// mod installs and the resource and shader pack install). It is tried, never
// waited for; a holder that fails by an exception leaves it poisoned, which
// counts as busy from then on.
#pragma once
#include "core/result.hpp"

#include <mutex>

namespace nolt::modrinth {

inline constexpr const char* kInstallBusyMessage = "Trwa inne pobieranie moda. Spróbuj później.";

class ModDownloadLock {
public:
    // The lock, or kInstallBusyMessage when it is held or poisoned.
    static Result<ModDownloadLock> try_take();

    ModDownloadLock(ModDownloadLock&& other) noexcept;
    ModDownloadLock(const ModDownloadLock&) = delete;
    ModDownloadLock& operator=(const ModDownloadLock&) = delete;
    ModDownloadLock& operator=(ModDownloadLock&&) = delete;
    ~ModDownloadLock();

#ifdef NOLT_TEST_HOOKS
    static void set_poisoned_for_tests(bool poisoned);
#endif

private:
    explicit ModDownloadLock(std::unique_lock<std::mutex> lock);
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_ = 0;
};

}  // namespace nolt::modrinth
