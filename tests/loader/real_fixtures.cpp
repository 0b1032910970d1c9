/*
 * Finds the folder of captured documents and reads files from it; trouble is recorded as a
 * non-fatal test failure, so callers carry on with an empty result.
 */
#include "real_fixtures.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace nolt::loader::testing {

std::optional<std::filesystem::path> real_fixtures_folder() {
    // The variable either names the folder (an absolute path) or, with any
    // other value, demands the build's default folder.
    const char* named = std::getenv("NOLT_REAL_FIXTURES");
    // An empty value counts as unset.
    const bool demanded = named && *named;
    const std::filesystem::path folder =
        demanded && std::filesystem::path(named).is_absolute() ? std::filesystem::path(named) : NOLT_REAL_FIXTURES;
    // With an error code the check returns false instead of throwing, so an unreachable path is
    // treated as missing.
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return folder;
    if (demanded) ADD_FAILURE() << "NOLT_REAL_FIXTURES is set but the fixtures folder is missing: " << folder;
    return std::nullopt;
}

std::string read_fixture(const std::filesystem::path& folder, const std::string& relative) {
    std::ifstream in(folder / relative, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read fixture " << (folder / relative);
        return {};
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace nolt::loader::testing
