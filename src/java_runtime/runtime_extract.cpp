#include "java_runtime/runtime_extract.hpp"

#include "core/archive_check.hpp"
#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_check.hpp"
#include "java_runtime/temurin_install.hpp"
#include "platform/file_system.hpp"

#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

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

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

struct EntryFacts {
    OpenEntry handle;
    std::string name;
    bool is_directory = false;
    std::optional<std::uint32_t> unix_mode;
    std::uint64_t size = 0;
};

std::string archive_error(zip_t& archive) { return zip_error_strerror(zip_get_error(&archive)); }

bool is_safe_relative_path(std::string_view path) {
    return path.size() <= kMaxRelativePathBytes && !any_bad_segment(path);
}

// Opens entry `index` and reads what the central directory says about it.
Result<EntryFacts> open_entry(zip_t& archive, zip_uint64_t index) {
    EntryFacts facts;
    facts.handle.reset(zip_fopen_index(&archive, index, 0));
    if (!facts.handle) return fail(archive_error(archive));
    // The default name flags read a name without the UTF-8 mark as code page
    // 437 unless it already is valid UTF-8.
    const char* name = zip_get_name(&archive, index, ZIP_FL_ENC_GUESS);
    if (!name) return fail(archive_error(archive));
    facts.name = name;
    facts.is_directory = is_archive_directory_name(facts.name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(&archive, index, 0, &st) != 0) return fail(archive_error(archive));
    facts.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    zip_uint8_t made_by = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(&archive, index, 0, &made_by, &attributes) != 0) {
        return fail(archive_error(archive));
    }
    facts.unix_mode = archive_unix_mode(made_by, attributes);
    return facts;
}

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

// Unpacks one file entry, keeping the executable bit the archive records.
Result<InstalledFile> unpack_file(EntryFacts& entry, const fs::path& extraction_folder, const std::string& relative,
                                  std::vector<char>& buffer) {
    NOLT_TRY(const fs::path target, join_safe_relative_path(extraction_folder, relative));
    auto file = platform::create_new_file(target);
    if (!file) return fail(file.error().text());
    const bool executable = entry.unix_mode && (*entry.unix_mode & 0111) != 0;
    if (::fchmod(file->get(), executable ? 0755 : 0644) != 0) return fail(std::error_code(errno, std::generic_category()).message());

    Digest digest(DigestKind::sha256);
    std::uint64_t written = 0;
    for (;;) {
        NOLT_TRY_VOID(check_java_cancelled());
        const zip_int64_t n = zip_fread(entry.handle.get(), buffer.data(), buffer.size());
        if (n < 0) return fail(zip_error_strerror(zip_file_get_error(entry.handle.get())));
        if (n == 0) break;
        const auto count = static_cast<std::size_t>(n);
        written += count;
        if (written > entry.size) return fail(kEntryTooLong);
        if (auto w = platform::write_all(*file, {buffer.data(), count}); !w) return fail(w.error().text());
        digest.update({buffer.data(), count});
    }
    if (written != entry.size) return fail(kEntryShort);
    if (auto f = platform::flush_to_disk(*file); !f) return fail(f.error().text());
    InstalledFile installed{relative, digest.finish_hex(), entry.size};
    count_java_file_done();
    if (auto c = file->close(); !c) return fail(c.error().text());
    return installed;
}

// Every entry checked before anything is written, so one bad entry anywhere
// leaves nothing behind.
Result<void> check_all_entries(zip_t& archive, zip_uint64_t count) {
    ArchiveCheck check;
    for (zip_uint64_t i = 0; i < count; ++i) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(const EntryFacts entry, open_entry(archive, i));
        NOLT_TRY_VOID(check_archive_entry(check, entry.name, entry.is_directory, entry.unix_mode, entry.size,
                                          kMaxRuntimeFileBytes, kMaxRuntimeTotalBytes));
    }
    return {};
}

Result<std::vector<InstalledFile>> unpack_all_entries(zip_t& archive, zip_uint64_t count, const std::string& root,
                                                      const fs::path& extraction_folder) {
    std::vector<InstalledFile> files;
    std::set<std::string> seen;
    std::vector<char> buffer(kJavaCopyBufferBytes);
    const std::string root_prefix = root + "/";
    for (zip_uint64_t i = 0; i < count; ++i) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(EntryFacts entry, open_entry(archive, i));
        std::string_view name = entry.name;
        while (name.ends_with('/')) name.remove_suffix(1);
        if (!is_safe_relative_path(name)) return fail(kUnsafeArchivePath);
        if (name == root && entry.is_directory) {
            count_java_file_done();
            continue;
        }
        if (!name.starts_with(root_prefix)) return fail(kWrongRootFolder);
        const std::string relative(name.substr(root_prefix.size()));
        if (!is_safe_relative_path(relative) || !seen.insert(ascii_lower(relative)).second) {
            return fail(kConflictingPath);
        }
        if (entry.is_directory) {
            NOLT_TRY_VOID(ensure_plain_directory(extraction_folder / relative));
            count_java_file_done();
            continue;
        }
        NOLT_TRY(InstalledFile installed, unpack_file(entry, extraction_folder, relative, buffer));
        files.push_back(std::move(installed));
    }
    return files;
}

}  // namespace

Result<void> extract_and_place_runtime(zip_t& archive, const RuntimePlacement& placement) {
    const zip_int64_t entries = zip_get_num_entries(&archive, 0);
    if (entries < 1 || static_cast<zip_uint64_t>(entries) > kMaxArchiveEntries) return fail(kBadEntryCount);
    const auto count = static_cast<zip_uint64_t>(entries);
    NOLT_TRY_VOID(check_all_entries(archive, count));

    const std::string root = placement.package.release_name + "-jre";
    enter_java_extracting(count);
    NOLT_TRY(std::vector<InstalledFile> files, unpack_all_entries(archive, count, root, placement.extraction_folder));
    NOLT_TRY_VOID(check_java_release_file(placement.extraction_folder, placement.major));

    Receipt receipt{placement.package.release_name, placement.package.openjdk_version, placement.package.checksum,
                    placement.runtime_folder_name, std::move(files)};
    NOLT_TRY_VOID(check_java_receipt(receipt));
    NOLT_TRY_VOID(check_java_cancelled());
    const fs::path runtime_folder = placement.java_dir / placement.runtime_folder_name;
    if (auto moved = platform::rename_over(placement.extraction_folder, runtime_folder); !moved) {
        return fail(moved.error().text());
    }
    // The staging folder now holds only the package; it goes before the
    // runtime is verified, so that "ready" comes with nothing left over.
    std::error_code ignored;
    std::filesystem::remove_all(placement.extraction_folder.parent_path(), ignored);
    return verify_java_runtime(placement.java_dir, receipt, true);
}

}  // namespace nolt::java_runtime
