/*
 * Finds, reads and checks one stored file below a root folder. verify_loader_file looks the path
 * up with find_loader_file, judges its size, reads it through read_loader_file and compares the
 * hash. An absent or differing file comes back as an empty optional, while a bad path or a failed
 * disk call is an error, so a caller can tell "fetch it again" from "stop". Nothing here writes to
 * disk or keeps state.
 */
#include "loader/installed_files.hpp"

#include "core/bounded_read.hpp"
#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "loader/messages.hpp"
#include "loader/profile_rules.hpp"
#include "platform/file_system.hpp"

namespace nolt::loader {

using platform::EntryType;

// Walks down one folder at a time, checking each before it steps inside. For "a/b/c.jar" it checks
// root, root/a and root/a/b as folders, then c.jar as a plain file.
Result<std::optional<std::filesystem::path>> find_loader_file(const LoaderSpec& spec,
                                                              const std::filesystem::path& root,
                                                              std::string_view rel) {
    // Refused before `rel` touches the disk; the splitting below relies on well-formed segments.
    if (rel.size() > kMaxRelativePathBytes || any_bad_segment(rel, '/')) return fail(worded(spec, text::kBadPath));
    std::filesystem::path at = root;
    for (;;) {
        auto type = platform::entry_type(nullptr, at);
        if (!type) return fail(type.error().text());
        if (*type == EntryType::absent) return std::nullopt;
        if (*type != EntryType::directory) return fail(worded(spec, text::kBadCatalog));
        const std::size_t slash = rel.find('/');
        // No slash left means `rel` holds just the file name, which is checked as a file and not
        // as a folder.
        if (slash == std::string_view::npos) break;
        at /= std::string(rel.substr(0, slash));
        rel.remove_prefix(slash + 1);
    }
    at /= std::string(rel);
    NOLT_TRY(const bool present, check_plain_file_or_absent(at));
    if (!present) return std::nullopt;
    return at;
}

Result<std::string> read_loader_file(const LoaderSpec& spec, const std::filesystem::path& path, std::uint64_t cap) {
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    // Absence is an error here, unlike in find_loader_file: the caller already expects the file to
    // exist.
    if (!present) return fail(worded(spec, text::kMissingFile));
    return read_capped_file(path, cap);
}

Result<std::optional<std::uint64_t>> verify_loader_file(const LoaderSpec& spec, const std::filesystem::path& root,
                                                        std::string_view rel, std::string_view expected_sha256,
                                                        std::optional<std::uint64_t> expected_size) {
    NOLT_TRY(auto found, find_loader_file(spec, root, rel));
    if (!found) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(*found, ec);
    if (ec) return fail(ec.message());
    // Judged by its metadata first, so an oversized file is never read.
    if (length > kMaxJarBytes) return std::nullopt;
    // The cap is applied again because the file may have grown since its length was taken.
    NOLT_TRY(std::string content, read_loader_file(spec, *found, kMaxJarBytes));
    if (content.empty() || (expected_size && content.size() != *expected_size)) return std::nullopt;
    // Compared as text, so the expected sum must use the letter case that sha256_hex writes.
    if (sha256_hex(content) != expected_sha256) return std::nullopt;
    return content.size();
}

}  // namespace nolt::loader
