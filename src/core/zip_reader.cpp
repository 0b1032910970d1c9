#include "core/zip_reader.hpp"

#include "core/archive_check.hpp"
#include "core/text.hpp"

#include <array>
#include <unistd.h>
#include <zip.h>

namespace nolt {
namespace {

// Code page 437 from 0x80 up; the lower half is ASCII.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void append_utf8(std::string& out, char16_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::string decode_zip_name(std::string_view raw) {
    if (is_valid_utf8(raw)) return std::string(raw);
    std::string out;
    out.reserve(raw.size() * 2);
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        append_utf8(out, byte < 0x80 ? char16_t(byte) : kCp437High[byte - 0x80]);
    }
    return out;
}

void ZipReader::Closer::operator()(zip* archive) const { zip_discard(archive); }

ZipReader::ZipReader(zip* archive) : archive_(archive) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::open(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = nullptr;
    // Without ZIP_CHECKCONS: duplicate names must reach the entry check,
    // whose message names the problem.
    if (source) archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (source) zip_source_free(source);
        return fail(std::move(text));
    }
    zip_error_fini(&error);
    return ZipReader(archive);
}

Result<ZipReader> ZipReader::open_descriptor(int fd) {
    int error = 0;
    // Read-only is the only mode; without ZIP_CHECKCONS, as above. On success
    // libzip closes the descriptor with the archive.
    zip_t* archive = zip_fdopen(fd, 0, &error);
    if (!archive) {
        ::close(fd);
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        std::string text = zip_error_strerror(&details);
        zip_error_fini(&details);
        return fail(std::move(text));
    }
    return ZipReader(archive);
}

std::string ZipReader::error_text() { return zip_error_strerror(zip_get_error(archive_.get())); }

std::uint64_t ZipReader::entry_count() {
    const zip_int64_t n = zip_get_num_entries(archive_.get(), 0);
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

Result<ZipEntryInfo> ZipReader::entry(std::uint64_t index) {
    zip_t* archive = archive_.get();
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return fail(error_text());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &st) != 0) return fail(error_text());
    zip_uint8_t made_by = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &made_by, &attributes) != 0) return fail(error_text());
    ZipEntryInfo info;
    info.name = decode_zip_name(raw);
    info.is_directory = is_archive_directory_name(info.name);
    info.unix_mode = archive_unix_mode(made_by, attributes);
    info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    return info;
}

std::optional<std::uint64_t> ZipReader::find(std::string_view name) {
    const std::string wanted(name);
    const zip_int64_t located = zip_name_locate(archive_.get(), wanted.c_str(), ZIP_FL_ENC_RAW);
    if (located >= 0) return static_cast<std::uint64_t>(located);
    const std::uint64_t count = entry_count();
    for (std::uint64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive_.get(), i, ZIP_FL_ENC_RAW);
        if (raw && decode_zip_name(raw) == name) return i;
    }
    return std::nullopt;
}

Result<std::string> ZipReader::read_capped(std::uint64_t index, std::uint64_t cap) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), index, 0));
    if (!file) return fail(error_text());
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // One byte past the cap tells an entry that is too long.
        const std::uint64_t left = cap - bytes.size();
        const zip_uint64_t want = left < sizeof(buffer) ? left + 1 : sizeof(buffer);
        const zip_int64_t n = zip_fread(file.get(), buffer, want);
        if (n < 0) return fail(zip_error_strerror(zip_file_get_error(file.get())));
        if (n == 0) break;
        // Judged before it is kept: the byte past the cap would grow the buffer to twice the cap.
        if (bytes.size() + static_cast<std::uint64_t>(n) > cap) return fail(kZipEntryOverCapMessage);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace nolt
