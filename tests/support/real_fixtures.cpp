#include "support/real_fixtures.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace nolt::testing {

std::filesystem::path real_fixtures_root() { return NOLT_REAL_FIXTURES; }

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

std::filesystem::path real_fixtures_subfolder(const std::string& subfolder, const std::string& marker) {
    const std::filesystem::path folder = real_fixtures_root() / subfolder;
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / marker, ec)) return folder;
    if (running_in_ci()) {
        throw std::runtime_error("the real fixtures are required under CI=true, but " + (folder / marker).string() +
                                 " is missing (CMake variable NOLT_REAL_FIXTURES)");
    }
    return {};
}

}  // namespace nolt::testing
