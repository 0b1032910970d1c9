// A process-wide record behind a mutex. A holder that leaves by an exception
// poisons it, so later readers get their "poisoned lock" message instead of a
// half-updated record.
#pragma once
#include "core/result.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

namespace nolt {

// The runtime's own text for a record that a failed holder left poisoned.
inline constexpr const char* kPoisonedLockMessage = "poisoned lock: another task failed inside";

template <class T>
class Guarded {
public:
    class Lock {
    public:
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }
        // Marks the record as no longer trustworthy (a holder failed midway).
        void poison() { owner_->poisoned_.store(true); }
        ~Lock() {
            if (owner_ && std::uncaught_exceptions() > exceptions_at_start_) owner_->poisoned_.store(true);
        }
        Lock(Lock&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)),
              exceptions_at_start_(other.exceptions_at_start_) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        Lock& operator=(Lock&&) = delete;

    private:
        friend class Guarded;
        explicit Lock(Guarded& owner)
            : owner_(&owner), lock_(owner.mutex_), exceptions_at_start_(std::uncaught_exceptions()) {}
        Guarded* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_start_;
    };

    Guarded() = default;
    explicit Guarded(T initial) : value_(std::move(initial)) {}

    // The locked record, or `poisoned_message` once a holder has failed.
    Result<Lock> lock(std::string_view poisoned_message) {
        Lock held(*this);
        if (poisoned_.load()) return fail(std::string(poisoned_message));
        return Result<Lock>(std::move(held));
    }

    // A copy taken under the lock.
    Result<T> snapshot(std::string_view poisoned_message) {
        auto held = lock(poisoned_message);
        if (!held) return fail(held.error());
        return **held;
    }

    bool poisoned() const { return poisoned_.load(); }
#ifdef NOLT_TEST_HOOKS
    void set_poisoned_for_tests(bool poisoned) { poisoned_.store(poisoned); }
#endif

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_{};
};

// The one record of type T for the whole process: created on first use and
// never destroyed, since install threads may outlive the window.
template <class T>
Guarded<T>& process_wide() {
    static auto* record = new Guarded<T>();
    return *record;
}

}  // namespace nolt
