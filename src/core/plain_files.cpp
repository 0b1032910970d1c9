#include "core/plain_files.hpp"

#include "platform/file_system.hpp"

namespace nolt {

using platform::EntryType;
using platform::FsError;

namespace {

Result<bool> plain_file_or_absent(const platform::Fd* dir, const std::filesystem::path& name) {
    auto type = platform::entry_type(dir, name);
    if (!type) return fail(type.error().text());
    switch (*type) {
        case EntryType::absent: return false;
        case EntryType::regular_file: return true;
        default: return fail(kSpecialEntryMessage);
    }
}

}  // namespace

Result<bool> check_plain_file_or_absent(const std::filesystem::path& path) { return plain_file_or_absent(nullptr, path); }

Result<bool> check_plain_file_or_absent(const platform::Fd& dir, const std::filesystem::path& name) {
    return plain_file_or_absent(&dir, name);
}

Result<void> ensure_plain_directory(const std::filesystem::path& path) {
    auto type = platform::entry_type(nullptr, path);
    if (!type) return fail(type.error().text());
    if (*type == EntryType::directory) return {};
    if (*type != EntryType::absent) return fail(kNotPlainDirectoryMessage);

    // A root ("/") or a single relative component has no parent to make first.
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path) NOLT_TRY_VOID(ensure_plain_directory(parent));

    auto made = platform::make_directory(nullptr, path);
    if (!made) return fail(made.error().text());
    if (*made) return {};
    // Someone else made an entry there in between: accept it only if it is a
    // plain directory. Asked once, so a racing swap cannot make this loop.
    auto again = platform::entry_type(nullptr, path);
    if (!again) return fail(again.error().text());
    if (*again == EntryType::directory) return {};
    return fail(kNotPlainDirectoryMessage);
}

}  // namespace nolt
