// ZIP archives held in memory or in an open file, read with libzip: entry facts from the central
// directory without inflating anything (the name decoded as UTF-8, else as
// code page 437; the folder flag; the Unix mode from the external attributes;
// the declared size), and single entries read whole under a byte cap.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace nolt {

inline constexpr const char* kZipEntryOverCapMessage = "Przekroczono limit rozmiaru wpisu archiwum.";

struct ZipEntryInfo {
    std::string name;  // decoded, see decode_zip_name
    bool is_directory = false;
    std::optional<std::uint32_t> unix_mode;
    std::uint64_t size = 0;  // declared uncompressed size
};

// A stored name as text: the bytes themselves when they are valid UTF-8,
// otherwise each byte read as code page 437.
std::string decode_zip_name(std::string_view raw);

class ZipReader {
public:
    // Opens archive bytes, which must outlive the reader. Duplicate names are
    // kept, so the entry check sees them. The error is the reader's text.
    static Result<ZipReader> open(std::string_view bytes);
    // Reads the open regular file `fd` in place, never whole into memory. The
    // descriptor is the reader's from then on: it is closed also when opening fails.
    static Result<ZipReader> open_descriptor(int fd);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    std::uint64_t entry_count();
    // The facts of entry `index` (0-based, central-directory order).
    Result<ZipEntryInfo> entry(std::uint64_t index);
    // The entry stored under exactly these bytes (the reader's own lookup),
    // else the first whose decoded name equals `name`.
    std::optional<std::uint64_t> find(std::string_view name);
    // The entry's bytes, inflated and checked against its CRC-32; never more
    // than `cap` + 1 bytes are read, and more than `cap` fails with
    // kZipEntryOverCapMessage. Read errors give the reader's text.
    Result<std::string> read_capped(std::uint64_t index, std::uint64_t cap);

private:
    explicit ZipReader(zip* archive);
    std::string error_text();
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> archive_;
};

}  // namespace nolt
