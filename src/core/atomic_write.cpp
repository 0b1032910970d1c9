#include "core/atomic_write.hpp"

#include "core/plain_files.hpp"
#include "core/temp_sibling.hpp"
#include "platform/file_system.hpp"

namespace nolt {

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    NOLT_TRY(const std::filesystem::path temp, temp_sibling_path(target));
    auto file = platform::create_new_file(temp);
    if (!file) return fail(file.error().text());
    TempFileGuard guard(temp);
    if (auto written = platform::write_all(*file, bytes); !written) return fail(written.error().text());
    if (auto flushed = platform::flush_to_disk(*file); !flushed) return fail(flushed.error().text());
    if (auto closed = file->close(); !closed) return fail(closed.error().text());
    // The target is judged again right before it is replaced: a folder or link
    // that appeared since the caller's check is never written over.
    NOLT_TRY_VOID(check_plain_file_or_absent(target));
    if (auto renamed = platform::rename_over(temp, target); !renamed) return fail(renamed.error().text());
    guard.keep();
    return {};
}

}  // namespace nolt
