// Real documents captured from the loader services, read from the shared
// fixtures folder (the build's default, or the absolute path in the
// NOLT_REAL_FIXTURES environment variable). A missing folder skips the test,
// unless the variable is set: then it fails.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace nolt::loader::testing {

// The fixtures folder, or nothing (the test should skip). Records a test
// failure when the variable names a folder that is missing.
std::optional<std::filesystem::path> real_fixtures_folder();

// The bytes of a fixture file (relative to the folder); the test fails when
// it cannot be read.
std::string read_fixture(const std::filesystem::path& folder, const std::string& relative);

}  // namespace nolt::loader::testing

#define NOLT_REAL_FIXTURES_OR_SKIP(folder_var)                                          \
    const auto folder_var##_found = ::nolt::loader::testing::real_fixtures_folder();    \
    if (::testing::Test::HasFailure()) return;                                          \
    if (!folder_var##_found) GTEST_SKIP() << "real fixtures folder is absent";          \
    const std::filesystem::path folder_var = *folder_var##_found
