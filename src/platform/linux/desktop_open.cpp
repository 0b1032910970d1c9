#include "platform/desktop_open.hpp"

#include "platform/process.hpp"

namespace nolt::platform {

std::filesystem::path default_desktop_opener() { return "/usr/bin/xdg-open"; }

Result<void> open_with_desktop(const std::string& target, const std::filesystem::path& opener) {
    ProcessOptions options;
    options.program = opener;
    options.arguments = {target};
    NOLT_TRY(auto process, Process::start(options));
    NOLT_TRY(const auto status, process.wait());
    if (status.code != 0) return fail(opener.filename().string() + " exited with " + std::to_string(status.code));
    return {};
}

}  // namespace nolt::platform
