// The gzip-compressed tar form of a runtime package, read with libarchive
// (tar formats and the gzip filter only). A tar has no index: each pass reads
// the file again from its start.
#include "java_runtime/runtime_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace nolt::java_runtime {
namespace {

constexpr std::size_t kReadBlockBytes = 128 * 1024;

struct ReaderCloser {
    // Frees the reader but leaves the descriptor open, which lets the next pass use the same file.
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderCloser>;

std::string reader_text(archive* reader) {
    // libarchive returns null when it has no message stored.
    const char* text = archive_error_string(reader);
    return text ? text : "archive read error";
}

class TarRuntimeArchive final : public RuntimeArchive {
public:
    explicit TarRuntimeArchive(platform::Fd file) : file_(std::move(file)) {}

    Result<void> rewind() override {
        // The old reader goes first. If a later step fails, reader_ stays empty and next_entry
        // tries the rewind again.
        reader_.reset();
        if (::lseek(file_.get(), 0, SEEK_SET) != 0) return fail(std::error_code(errno, std::generic_category()).message());
        Reader reader(archive_read_new());
        if (!reader) return fail("archive read error");
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_format_tar(reader.get());
        if (archive_read_open_fd(reader.get(), file_.get(), kReadBlockBytes) != ARCHIVE_OK) {
            return fail(reader_text(reader.get()));
        }
        reader_ = std::move(reader);
        return {};
    }

    Result<std::uint64_t> count_entries(std::uint64_t limit) override {
        NOLT_TRY_VOID(rewind());
        std::uint64_t count = 0;
        // With a limit of 3,500 the loop ends at 3,501, enough to show the excess without
        // unpacking the rest. The pass is then used up or partly read, so a rewind must come
        // before the entries are read.
        while (count <= limit) {
            archive_entry* entry = nullptr;
            const int rc = archive_read_next_header(reader_.get(), &entry);
            if (rc == ARCHIVE_EOF) break;
            // libarchive's codes fall with severity, so a mere warning still yields a usable
            // entry; only worse results fail.
            if (rc < ARCHIVE_WARN) return fail(reader_text(reader_.get()));
            ++count;
        }
        return count;
    }

    Result<std::optional<RuntimeArchiveEntry>> next_entry() override {
        if (!reader_) NOLT_TRY_VOID(rewind());
        archive_entry* entry = nullptr;
        const int rc = archive_read_next_header(reader_.get(), &entry);
        if (rc == ARCHIVE_EOF) return std::optional<RuntimeArchiveEntry>();
        if (rc < ARCHIVE_WARN) return fail(reader_text(reader_.get()));
        RuntimeArchiveEntry facts;
        const char* name = archive_entry_pathname(entry);
        if (!name) return fail(reader_text(reader_.get()));
        facts.name = name;
        const mode_t type = archive_entry_filetype(entry);
        facts.is_directory = type == AE_IFDIR;
        facts.unix_mode = static_cast<std::uint32_t>(archive_entry_mode(entry));
        // An unset or negative size becomes 0, so the cast cannot turn it into a huge number.
        facts.size = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                         ? static_cast<std::uint64_t>(archive_entry_size(entry))
                         : 0;
        // libarchive has no file type for hard links; they show only by this name, so it is asked
        // for before the type.
        if (const char* hard = archive_entry_hardlink(entry)) {
            facts.link_target = hard;
            facts.hard_link = true;
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            // Even without a target the field is set, so the extraction treats the entry as a link
            // and not as a file to write.
            facts.link_target = target ? target : "";
        }
        return std::optional<RuntimeArchiveEntry>(std::move(facts));
    }

    Result<std::size_t> read(std::span<char> buffer) override {
        // Reads from the entry next_entry returned last; moving on skips whatever data is left
        // unread.
        const la_ssize_t n = archive_read_data(reader_.get(), buffer.data(), buffer.size());
        if (n < 0) return fail(reader_text(reader_.get()));
        return static_cast<std::size_t>(n);
    }

private:
    // Declared before reader_, so the reader is destroyed first, while its descriptor is still
    // open.
    platform::Fd file_;
    Reader reader_;
};

}  // namespace

Result<std::unique_ptr<RuntimeArchive>> open_tar_gz_runtime_archive(platform::Fd file) {
    auto archive = std::make_unique<TarRuntimeArchive>(std::move(file));
    // Starting the first pass here reports a failed open at once, and next_entry can be called
    // right away.
    NOLT_TRY_VOID(archive->rewind());
    return std::unique_ptr<RuntimeArchive>(std::move(archive));
}

}  // namespace nolt::java_runtime
