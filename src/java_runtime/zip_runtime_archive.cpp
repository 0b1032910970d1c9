// The ZIP form of a runtime package, read with libzip. Entries are visited by
// index; links are reported by their recorded Unix mode only, so the entry
// check refuses them.
#include "java_runtime/runtime_archive.hpp"

#include "core/archive_check.hpp"

#include <zip.h>

namespace nolt::java_runtime {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

class ZipRuntimeArchive final : public RuntimeArchive {
public:
    explicit ZipRuntimeArchive(zip_t* archive) : archive_(archive) {}

    Result<std::uint64_t> count_entries(std::uint64_t) override {
        const zip_int64_t n = zip_get_num_entries(archive_.get(), 0);
        return n < 0 ? 0 : static_cast<std::uint64_t>(n);
    }

    Result<void> rewind() override {
        next_ = 0;
        entry_.reset();
        return {};
    }

    Result<std::optional<RuntimeArchiveEntry>> next_entry() override {
        entry_.reset();
        const zip_int64_t n = zip_get_num_entries(archive_.get(), 0);
        if (n < 0 || next_ >= static_cast<zip_uint64_t>(n)) return std::optional<RuntimeArchiveEntry>();
        const zip_uint64_t index = next_++;
        zip_t* archive = archive_.get();
        entry_.reset(zip_fopen_index(archive, index, 0));
        if (!entry_) return fail(error_text());
        RuntimeArchiveEntry facts;
        // The default name flags read a name without the UTF-8 mark as code
        // page 437 unless it already is valid UTF-8.
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!name) return fail(error_text());
        facts.name = name;
        facts.is_directory = is_archive_directory_name(facts.name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0) return fail(error_text());
        facts.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint8_t made_by = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &made_by, &attributes) != 0) return fail(error_text());
        facts.unix_mode = archive_unix_mode(made_by, attributes);
        return std::optional<RuntimeArchiveEntry>(std::move(facts));
    }

    Result<std::size_t> read(std::span<char> buffer) override {
        // The reader inflates, checks the CRC-32 and refuses data beyond the
        // declared size.
        const zip_int64_t n = zip_fread(entry_.get(), buffer.data(), buffer.size());
        if (n < 0) return fail(zip_error_strerror(zip_file_get_error(entry_.get())));
        return static_cast<std::size_t>(n);
    }

private:
    std::string error_text() { return zip_error_strerror(zip_get_error(archive_.get())); }

    std::unique_ptr<zip_t, ArchiveCloser> archive_;
    std::unique_ptr<zip_file_t, EntryCloser> entry_;
    zip_uint64_t next_ = 0;
};

}  // namespace

Result<std::unique_ptr<RuntimeArchive>> open_zip_runtime_archive(platform::Fd file) {
    int code = 0;
    // Without ZIP_CHECKCONS: duplicate names must reach the entry check, whose
    // message names the problem.
    zip_t* archive = zip_fdopen(file.get(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(std::move(text));
    }
    (void)file.release();  // the archive owns the descriptor now
    return std::unique_ptr<RuntimeArchive>(std::make_unique<ZipRuntimeArchive>(archive));
}

}  // namespace nolt::java_runtime
