// Real documents captured from the outside services. They are read where they
// lie, in the folder the CMake variable NOLT_REAL_FIXTURES names (a compile
// definition of every test program). A missing folder skips the test that
// needs it, except under CI=true, where it fails: CI must not pass on a test
// that did not run.
#pragma once
#include <filesystem>
#include <string>

namespace nolt::testing {

// The fixtures folder the build names.
std::filesystem::path real_fixtures_root();

// True when the CI variable says this is a CI run ("true" or "1").
bool running_in_ci();

// `subfolder` of the fixtures when it holds `marker`, or empty when it does
// not. Under CI=true a missing folder or marker throws instead.
std::filesystem::path real_fixtures_subfolder(const std::string& subfolder, const std::string& marker);

}  // namespace nolt::testing

// Declares `folder` as the fixtures subfolder, or skips the GoogleTest test
// when it is absent (a failure under CI=true).
#define NOLT_REAL_FIXTURES_OR_SKIP(folder, subfolder, marker)                                   \
    const std::filesystem::path folder = ::nolt::testing::real_fixtures_subfolder(subfolder, marker); \
    if (folder.empty()) GTEST_SKIP() << "real fixtures absent: " << (::nolt::testing::real_fixtures_root() / subfolder)
