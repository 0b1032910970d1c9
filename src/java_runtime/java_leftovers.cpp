/*
 * Clears a Java folder of what ended install processes left in it. Each entry name is split into
 * release, time and process id: the id shows whether its maker may still be at work, and the time
 * is compared with that of the receipted folder. Staging folders are judged by the id alone,
 * whatever the receipt says.
 */
#include "java_runtime/java_leftovers.hpp"

#include "core/text.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/temurin_release.hpp"
#include "platform/system_info.hpp"

#include <string>
#include <system_error>

namespace nolt::java_runtime {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingPrefix = "installing-";

bool left_by_an_ended_run(const RuntimeFolderName& name) {
    // An id taken over by an unrelated process only means the folder is kept for now.
    return name.pid != platform::current_process_id() && !platform::process_exists(name.pid);
}

bool is_plain_folder(const fs::path& path) {
    // symlink_status does not follow a link, so a link to a directory is not a plain folder; a
    // failed query also counts as no.
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

}  // namespace

std::optional<RuntimeFolderName> parse_runtime_folder_name(std::string_view name, int major) {
    const std::size_t pid_dash = name.rfind('-');
    // Splitting from the right leaves dashes in the release part alone. Index 0 is refused because
    // pid_dash - 1 below would wrap round to the largest size.
    if (pid_dash == std::string_view::npos || pid_dash == 0) return std::nullopt;
    const std::size_t millis_dash = name.rfind('-', pid_dash - 1);
    if (millis_dash == std::string_view::npos || millis_dash == 0) return std::nullopt;
    const auto millis = parse_decimal(name.substr(millis_dash + 1, pid_dash - millis_dash - 1));
    const auto pid = parse_decimal(name.substr(pid_dash + 1));
    if (!millis || !pid || *pid > UINT32_MAX) return std::nullopt;
    // An empty optional never equals a number, so a text that is no release is refused just like
    // one of another major.
    if (parse_temurin_release_name(name.substr(0, millis_dash)) != major) return std::nullopt;
    return RuntimeFolderName{*millis, static_cast<std::uint32_t>(*pid)};
}

std::size_t reclaim_java_leftovers(const fs::path& java_dir, const platform::TargetSystem& target) {
    const int major = java_major_from_dir(java_dir);
    // Runtime folders are judged against the receipt: only those newer than
    // the installed one can never have been installed.
    std::optional<std::uint64_t> newer_than;
    bool runtimes_judged = true;
    std::string receipted_folder;
    if (auto receipt = read_java_receipt(java_dir, target); !receipt) {
        runtimes_judged = false;
    } else if (*receipt) {
        receipted_folder = (*receipt)->folder;
        const auto installed = parse_runtime_folder_name(receipted_folder, major);
        if (installed) newer_than = installed->millis;
        runtimes_judged = installed.has_value();
    }

    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(java_dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool staging = name.starts_with(kStagingPrefix);
        const auto parsed = parse_runtime_folder_name(staging ? name.substr(kStagingPrefix.size()) : name, major);
        if (!parsed || !left_by_an_ended_run(*parsed) || !is_plain_folder(it->path())) continue;
        if (!staging) {
            if (!runtimes_judged || name == receipted_folder) continue;
            // With 2000 in the receipt, a folder of 1500 or 2000 stays and one of 2500 goes.
            if (newer_than && parsed->millis <= *newer_than) continue;
        }
        std::error_code remove_error;
        // On an error remove_all returns the largest count, so the error code must be tested too.
        // It has its own variable, so one failed removal does not end the loop.
        if (fs::remove_all(it->path(), remove_error) > 0 && !remove_error) ++removed;
    }
    return removed;
}

}  // namespace nolt::java_runtime
