// Fuzzes the tar form of a runtime package: any bytes, or a tar made from the
// input and then damaged, read the way the extraction reads them. Two passes over one archive must give the same
// entries, the count must agree with them, data reads must end, and every
// link destination must be a plain archive name (no empty, "." or ".."
// pieces, nothing absolute) that resolves to itself.
#include "java_runtime/archive_links.hpp"
#include "java_runtime/runtime_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using nolt::java_runtime::RuntimeArchive;
using nolt::java_runtime::RuntimeArchiveEntry;

constexpr std::uint64_t kLimit = 64;

void require(bool condition) {
    if (!condition) std::abort();
}

void check_destination(const RuntimeArchiveEntry& entry) {
    const auto destination = nolt::java_runtime::link_destination(entry.name, *entry.link_target, entry.hard_link);
    if (!destination) return;
    std::string_view rest = *destination;
    require(rest.empty() || (rest.front() != '/' && rest.back() != '/'));
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        require(!piece.empty() && piece != "." && piece != "..");
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (!destination->empty()) require(nolt::java_runtime::link_destination("", *destination, true) == destination);
}

struct Seen {
    std::string name;
    bool is_directory;
    std::uint64_t size;
    std::optional<std::string> link_target;
    std::uint64_t data_bytes;
    bool operator==(const Seen&) const = default;
};

// One pass; none when the reader fails somewhere (a fault of the input).
std::optional<std::vector<Seen>> read_pass(RuntimeArchive& archive) {
    if (!archive.rewind()) return std::nullopt;
    std::vector<Seen> seen;
    std::array<char, 4096> buffer{};
    while (seen.size() <= kLimit) {
        auto entry = archive.next_entry();
        if (!entry) return std::nullopt;
        if (!*entry) return seen;
        if ((*entry)->link_target) check_destination(**entry);
        std::uint64_t bytes = 0;
        for (;;) {
            auto n = archive.read(buffer);
            if (!n) return std::nullopt;
            if (*n == 0) break;
            bytes += *n;
            require(bytes <= (*entry)->size);  // the reader never hands more than declared
        }
        seen.push_back({(*entry)->name, (*entry)->is_directory, (*entry)->size, (*entry)->link_target, bytes});
    }
    return seen;
}

la_ssize_t append(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return static_cast<la_ssize_t>(size);
}

// A well-formed tar (gzip-compressed or not) of entries drawn from the input,
// names and link targets from a small alphabet so that links meet files, then
// a few bytes overwritten: random bytes alone seldom get past the headers.
std::string made_package(FuzzedDataProvider& in) {
    static const char* const kPieces[] = {"jre", "/", "/", "..", ".", "lib", "x", "", "a/b"};
    auto text = [&in] {
        std::string s;
        const int parts = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < parts; ++i) s += kPieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
        return s;
    };
    std::string bytes;
    archive* w = archive_write_new();
    archive_write_set_format_pax_restricted(w);
    if (in.ConsumeBool()) archive_write_add_filter_gzip(w);
    archive_write_open(w, &bytes, nullptr, append, nullptr);
    const int entries = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < entries; ++i) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, text().c_str());
        const int kind = in.ConsumeIntegralInRange(0, 4);
        const std::string data = kind == 0 ? in.ConsumeRandomLengthString(64) : "";
        if (kind == 0) archive_entry_set_filetype(e, AE_IFREG);
        if (kind == 1) archive_entry_set_filetype(e, AE_IFDIR);
        if (kind == 2) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, text().c_str());
        }
        if (kind == 3) {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, text().c_str());
        }
        if (kind == 4) archive_entry_set_filetype(e, AE_IFIFO);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_write_header(w, e);
        if (!data.empty()) archive_write_data(w, data.data(), data.size());
        archive_entry_free(e);
    }
    archive_write_close(w);
    archive_write_free(w);
    const int flips = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < flips && !bytes.empty(); ++i) {
        bytes[in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1)] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string package = in.ConsumeBool() ? made_package(in) : in.ConsumeRemainingBytesAsString();
    const int fd = ::memfd_create("package", 0);
    if (fd < 0) return 0;
    nolt::platform::Fd file(fd);
    if (::write(fd, package.data(), package.size()) != static_cast<ssize_t>(package.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        return 0;
    }
    auto archive = nolt::java_runtime::open_tar_gz_runtime_archive(std::move(file));
    if (!archive) return 0;
    auto count = (*archive)->count_entries(kLimit);
    const auto first = read_pass(**archive);
    const auto second = read_pass(**archive);
    require(first.has_value() == second.has_value());
    if (!first) return 0;
    require(*first == *second);
    if (count && *count <= kLimit) require(*count == first->size());
    return 0;
}
