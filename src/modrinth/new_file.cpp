/*
 * Creates a file under its final name only once its content is complete. The bytes go to a
 * uniquely named sibling, which is flushed and closed, then hard-linked to the target and removed.
 * The sibling shares the target's folder because a hard link cannot cross file systems.
 */
#include "modrinth/new_file.hpp"

#include "core/plain_files.hpp"
#include "core/temp_sibling.hpp"
#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>

namespace nolt::modrinth {
namespace {

// Keeps names apart when two calls in one process read the same time.
std::atomic<std::uint64_t> temp_name_counter{0};

// Writes and closes the temporary file; its errors as their text.
Result<void> write_temporary(const std::filesystem::path& path, std::string_view bytes) {
    auto file = platform::create_new_file(path);
    if (!file) return fail(file.error().text());
    if (auto written = platform::write_all(*file, bytes); !written) return fail(written.error().text());
    if (auto flushed = platform::flush_to_disk(*file); !flushed) return fail(flushed.error().text());
    if (auto closed = file->close(); !closed) return fail(closed.error().text());
    return {};
}

}  // namespace

Result<void> write_new_file(const std::filesystem::path& target, std::string_view bytes) {
    NOLT_TRY(const platform::UnixTime now, platform::unix_time_now());
    const std::string name = ".nolt-download-" + std::to_string(platform::current_process_id()) + "-" +
                             nanoseconds_text(now) + "-" + std::to_string(temp_name_counter.fetch_add(1));
    const std::filesystem::path temporary = target.parent_path() / name;
    // Declared before the write, so a half-written file is removed too. After the link, this drops
    // one of two names and the target keeps the data.
    struct Cleanup {
        const std::filesystem::path& path;
        ~Cleanup() { platform::remove_file_quietly(path); }
    } cleanup{temporary};

    NOLT_TRY_VOID(write_temporary(temporary, bytes));
    // Gives an existing target its own message; the link below still fails if one appears after
    // this look.
    NOLT_TRY(const bool exists, check_plain_file_or_absent(target));
    if (exists) return fail(kTargetExistsMessage);
    std::error_code error;
    std::filesystem::create_hard_link(temporary, target, error);
    if (error) return fail(error.message());
    return {};
}

}  // namespace nolt::modrinth
