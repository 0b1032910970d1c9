#include "platform/executable.hpp"

#include <system_error>

namespace nolt::platform {

Result<std::filesystem::path> own_executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(ec.message());
    return path;
}

}  // namespace nolt::platform
