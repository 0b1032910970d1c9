/*
 * Turns an opened runtime package into a runtime folder in its final place. The archive is gone
 * through up to three times: to count entries, to check them all, and to write them; both later
 * passes rely on the same count and root folder name. The check pass also decides which links
 * become file copies, and the write pass makes those copies after the regular files exist. The
 * files written, with their digests, form the receipt, which then goes to verify_java_runtime once
 * the folder has been moved.
 */
#include "java_runtime/runtime_extract.hpp"

#include "core/archive_check.hpp"
#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "java_runtime/archive_links.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_check.hpp"
#include "java_runtime/temurin_install.hpp"
#include "platform/file_system.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace nolt::java_runtime {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBadEntryCount = "Nieprawidłowa liczba plików w archiwum.";
constexpr const char* kUnsafeArchivePath = "Odrzucono niebezpieczną ścieżkę w archiwum Java.";
constexpr const char* kWrongRootFolder = "Nieprawidłowy katalog główny archiwum.";
constexpr const char* kConflictingPath = "Odrzucono konflikt lub nieprawidłową ścieżkę ZIP.";
constexpr const char* kEntryTooLong = "Nieprawidłowy rozmiar wpisu ZIP.";
constexpr const char* kEntryShort = "Niepełne rozpakowanie pliku Java.";
constexpr const char* kExtracting = "SHA-256 zgodna. Rozpakowywanie Java…";

// Used on the full archive name and again on the part below the root folder.
bool is_safe_relative_path(std::string_view path) {
    return path.size() <= kMaxRelativePathBytes && !any_bad_segment(path);
}

// Archives may store a folder as "lib/", while the comparisons and map lookups here use "lib".
std::string_view without_trailing_slashes(std::string_view name) {
    while (name.ends_with('/')) name.remove_suffix(1);
    return name;
}

// The links that become copies: the link's name (trailing '/' removed) to the
// name of the regular file it copies.
using LinkCopies = std::map<std::string, std::string, std::less<>>;

// The total counts archive entries, not files. unpack_all_entries therefore counts each entry done
// once, be it a folder, the root, a file, a copy or a link left out, so that files_done can reach
// files_total.
void enter_java_extracting(std::uint64_t entry_count) {
    update_java_state([entry_count](JavaStatus& s) {
        s.state = "extracting";
        s.message = kExtracting;
        s.files_total = entry_count;
        s.files_done = 0;
    });
}

void count_java_file_done() {
    update_java_state([](JavaStatus& s) { ++s.files_done; });
}

// Streams `size` bytes from `read` into a new file at `relative`, hashed on
// the way and flushed before it counts as done.
Result<InstalledFile> write_runtime_file(const fs::path& extraction_folder, const std::string& relative,
                                         std::uint64_t size, bool executable, std::vector<char>& buffer,
                                         const std::function<Result<std::size_t>(std::span<char>)>& read) {
    // Shared by archive entries and link copies, which differ only in the `read` they pass in; it
    // must return 0 at the end of the data.
    NOLT_TRY(const fs::path target, join_safe_relative_path(extraction_folder, relative));
    auto file = platform::create_new_file(target);
    if (!file) return fail(file.error().text());
    // fchmod sets the exact mode on the open file, so the process's umask has no say in it.
    if (::fchmod(file->get(), executable ? 0755 : 0644) != 0) return fail(std::error_code(errno, std::generic_category()).message());

    Digest digest(DigestKind::sha256);
    std::uint64_t written = 0;
    for (;;) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(const std::size_t n, read(buffer));
        if (n == 0) break;
        written += n;
        // Tested before the write, so bytes beyond the declared size do not reach the disk. With a
        // size of 100 and pieces of 64, a second full piece makes 128 and fails here.
        if (written > size) return fail(kEntryTooLong);
        if (auto w = platform::write_all(*file, {buffer.data(), n}); !w) return fail(w.error().text());
        digest.update({buffer.data(), n});
    }
    // Data that ends early fails too, so the size recorded below is both the declared one and the
    // number of bytes written.
    if (written != size) return fail(kEntryShort);
    if (auto f = platform::flush_to_disk(*file); !f) return fail(f.error().text());
    InstalledFile installed{relative, digest.finish_hex(), size};
    count_java_file_done();
    // The close is done by hand because its error would be lost in a destructor.
    if (auto c = file->close(); !c) return fail(c.error().text());
    return installed;
}

// One execute bit for owner, group or others is enough: 0744 & 0111 is 0100, so the file gets
// 0755, while 0644 gives 0. An entry with no recorded mode counts as not executable.
bool is_executable(const RuntimeArchiveEntry& entry) { return entry.unix_mode && (*entry.unix_mode & 0111) != 0; }

// Every entry checked before anything is written, so one bad entry anywhere
// leaves nothing behind. Links are checked once every regular file is known,
// as plain files the size of the file they copy (or of none, when left out).
Result<LinkCopies> check_all_entries(RuntimeArchive& archive, std::uint64_t count, const std::string& root) {
    ArchiveCheck check;
    std::map<std::string, std::uint64_t, std::less<>> regular_files;
    std::vector<RuntimeArchiveEntry> links;
    NOLT_TRY_VOID(archive.rewind());
    for (std::uint64_t i = 0; i < count; ++i) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(std::optional<RuntimeArchiveEntry> entry, archive.next_entry());
        if (!entry) return fail(kBadEntryCount);
        // Links wait until the loop has ended, since a link may stand in the archive before the
        // file it points to.
        if (entry->link_target) {
            links.push_back(std::move(*entry));
            continue;
        }
        NOLT_TRY_VOID(check_archive_entry(check, entry->name, entry->is_directory, entry->unix_mode, entry->size,
                                          kMaxRuntimeFileBytes, kMaxRuntimeTotalBytes));
        if (!entry->is_directory) regular_files.try_emplace(entry->name, entry->size);
    }
    LinkCopies copies;
    for (const RuntimeArchiveEntry& link : links) {
        NOLT_TRY_VOID(check_java_cancelled());
        const std::optional<std::string> destination = link_destination(link.name, *link.link_target, link.hard_link);
        auto file = regular_files.end();
        // Only regular files are in the map, so a link to a folder, to another link or to a
        // missing name finds nothing and is left out. The prefix test does the same for targets
        // outside the root folder.
        if (destination && destination->starts_with(root + "/")) file = regular_files.find(*destination);
        const std::uint64_t size = file != regular_files.end() ? file->second : 0;
        // The link goes through the same `check` object as the files, with no mode and with the
        // size its copy will take on disk.
        NOLT_TRY_VOID(check_archive_entry(check, link.name, false, std::nullopt, size, kMaxRuntimeFileBytes,
                                          kMaxRuntimeTotalBytes));
        // The key has no trailing '/', because unpack_all_entries looks links up by the trimmed
        // name.
        if (file != regular_files.end()) copies.emplace(without_trailing_slashes(link.name), file->first);
    }
    return copies;
}

// A link kept as a copy of a file unpacked before it.
struct PendingCopy {
    std::string relative;
    std::string source;  // relative path of the copied file
};

Result<InstalledFile> copy_unpacked_file(const fs::path& extraction_folder, const PendingCopy& copy,
                                         const std::vector<InstalledFile>& files, std::vector<char>& buffer) {
    // The size comes from the record of the file already written. The iterator is used only inside
    // this call, as the caller appends to `files` afterwards.
    const auto source = std::find_if(files.begin(), files.end(), [&](const InstalledFile& f) { return f.path == copy.source; });
    if (source == files.end()) return fail(kEntryShort);
    NOLT_TRY(const fs::path from, join_safe_relative_path(extraction_folder, copy.source));
    auto in = platform::open_regular_file(nullptr, from);
    if (!in) return fail(in.error().text());
    // The copy keeps the mode of its file, not the link's own.
    struct stat st{};
    if (::fstat(in->get(), &st) != 0) return fail(std::error_code(errno, std::generic_category()).message());
    // The copy is read back from disk and hashed anew, so a source that has become longer or
    // shorter fails the size tests there.
    return write_runtime_file(extraction_folder, copy.relative, source->size, (st.st_mode & 0111) != 0, buffer,
                              [&](std::span<char> out) -> Result<std::size_t> {
                                  auto n = platform::read_some(*in, out);
                                  if (!n) return fail(n.error().text());
                                  return *n;
                              });
}

// Expects check_all_entries to have passed over the same archive, and `copies` to come from that
// pass with names that begin with the root folder.
Result<std::vector<InstalledFile>> unpack_all_entries(RuntimeArchive& archive, std::uint64_t count,
                                                      const std::string& root, const fs::path& extraction_folder,
                                                      const LinkCopies& copies) {
    std::vector<InstalledFile> files;
    std::vector<PendingCopy> pending;
    // Lower-cased paths of everything below the root, folders and links included. "lib/A" and
    // "lib/a" collide, which matters on file systems that ignore case and because walk_java_tree
    // compares lower-cased paths.
    std::set<std::string> seen;
    std::vector<char> buffer(kJavaCopyBufferBytes);
    const std::string root_prefix = root + "/";
    NOLT_TRY_VOID(archive.rewind());
    for (std::uint64_t i = 0; i < count; ++i) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(std::optional<RuntimeArchiveEntry> next, archive.next_entry());
        if (!next) return fail(kBadEntryCount);
        const RuntimeArchiveEntry& entry = *next;
        const std::string_view name = without_trailing_slashes(entry.name);
        if (!is_safe_relative_path(name)) return fail(kUnsafeArchivePath);
        // The root folder itself is not created: its content goes straight into the extraction
        // folder, so "<root>/bin/java" becomes "bin/java". A regular file with the root's name
        // falls through to the prefix test and is refused.
        if (name == root && entry.is_directory) {
            count_java_file_done();
            continue;
        }
        if (!name.starts_with(root_prefix)) return fail(kWrongRootFolder);
        const std::string relative(name.substr(root_prefix.size()));
        if (!is_safe_relative_path(relative) || !seen.insert(ascii_lower(relative)).second) {
            return fail(kConflictingPath);
        }
        if (entry.link_target) {
            if (auto copy = copies.find(name); copy != copies.end()) {
                // Both paths are stored without the root prefix, in the form InstalledFile::path
                // uses, so the source can be found in `files` later.
                pending.push_back({relative, copy->second.substr(root_prefix.size())});
            } else {
                count_java_file_done();  // left out
            }
            continue;
        }
        if (entry.is_directory) {
            NOLT_TRY_VOID(ensure_plain_directory(extraction_folder / relative));
            count_java_file_done();
            continue;
        }
        NOLT_TRY(InstalledFile installed,
                 write_runtime_file(extraction_folder, relative, entry.size, is_executable(entry), buffer,
                                    [&archive](std::span<char> out) { return archive.read(out); }));
        files.push_back(std::move(installed));
    }
    // Copies come last, when every regular file is on disk. They join `files` as ordinary entries,
    // otherwise the walk in verify_java_runtime would refuse them as extra files.
    for (const PendingCopy& copy : pending) {
        NOLT_TRY(InstalledFile installed, copy_unpacked_file(extraction_folder, copy, files, buffer));
        files.push_back(std::move(installed));
    }
    return files;
}

}  // namespace

Result<Receipt> unpack_runtime(RuntimeArchive& archive, const RuntimePlacement& placement) {
    NOLT_TRY(const std::uint64_t count, archive.count_entries(kMaxArchiveEntries));
    // A count above the limit may only mean that counting stopped early, so it is no true total
    // and must not be used further.
    if (count < 1 || count > kMaxArchiveEntries) return fail(kBadEntryCount);
    const std::string root = placement.package.release_name + "-jre";
    NOLT_TRY(const LinkCopies copies, check_all_entries(archive, count, root));

    // The state changes only after every entry has passed, so a refused package never shows as
    // "extracting".
    enter_java_extracting(count);
    NOLT_TRY(std::vector<InstalledFile> files,
             unpack_all_entries(archive, count, root, placement.extraction_folder, copies));
    NOLT_TRY_VOID(check_java_release_file(placement.extraction_folder, placement.major));

    // The digest is the package's `checksum` as given, not one computed here.
    Receipt receipt{placement.package.release_name, placement.package.openjdk_version, placement.package.checksum,
                    placement.runtime_folder_name, std::move(files)};
    NOLT_TRY_VOID(check_java_receipt(receipt, placement.target));
    return receipt;
}

Result<void> extract_and_place_runtime(RuntimeArchive& archive, const RuntimePlacement& placement) {
    NOLT_TRY(const Receipt receipt, unpack_runtime(archive, placement));
    // The last point where a cancel stops the install before the runtime folder is put in place.
    NOLT_TRY_VOID(check_java_cancelled());
    const fs::path runtime_folder = placement.java_dir / placement.runtime_folder_name;
    if (auto moved = platform::rename_over(placement.extraction_folder, runtime_folder); !moved) {
        return fail(moved.error().text());
    }
    // The staging folder now holds only the package; it goes before the
    // runtime is verified, so that "ready" comes with nothing left over.
    std::error_code ignored;
    // A failed cleanup is ignored and does not fail the install.
    std::filesystem::remove_all(placement.extraction_folder.parent_path(), ignored);
    // The receipt is stored from inside this call, so a failure in its checks leaves
    // installed.json as it was.
    return verify_java_runtime(placement.java_dir, receipt, true, placement.target);
}

}  // namespace nolt::java_runtime
