// Tests that store secrets use the real keyring only inside the D-Bus session
// with an unlocked keyring that scripts/test starts (it sets NOLT_IN_DBUS);
// elsewhere they skip, which a CI run counts as a failure.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

namespace nolt::testing {

inline bool keyring_available() { return std::getenv("NOLT_IN_DBUS") != nullptr; }

}  // namespace nolt::testing

#define REQUIRE_KEYRING()                                                                                  \
    if (!::nolt::testing::keyring_available())                                                             \
    GTEST_SKIP() << "needs the D-Bus session with an unlocked keyring of scripts/test"
