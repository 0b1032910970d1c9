// The flag that is set while an account operation (sign-in, renew, restore,
// sign-out) runs, as other subsystems read it.
#pragma once
#include <atomic>

namespace nolt::account {

inline std::atomic<bool>& account_busy() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace nolt::account
