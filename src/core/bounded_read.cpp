#include "core/bounded_read.hpp"

#include "core/plain_files.hpp"
#include "platform/file_system.hpp"

#include <array>

namespace nolt {
namespace {

constexpr const char* kFileMissingMessage = "Plik nie istnieje.";
constexpr const char* kFileTooLargeMessage = "Plik jest zbyt duży.";
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

Result<std::string> read_capped_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return fail(kFileMissingMessage);
    // Opened without following a link and judged on the open descriptor, so an
    // entry swapped in after the check is refused, not read.
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) {
        switch (file.error().kind) {
            case platform::FsError::Kind::absent: return fail(kFileMissingMessage);
            case platform::FsError::Kind::wrong_type: return fail(kSpecialEntryMessage);
            default: return fail(file.error().text());
        }
    }
    std::string content;
    std::array<char, kChunkBytes> chunk{};
    for (;;) {
        // Never more than the cap plus one byte in all: one byte over is enough
        // to refuse, and a growing file cannot make the read run on.
        // (content.size() never exceeds max_bytes here, so nothing overflows.)
        std::size_t want = chunk.size();
        const std::uint64_t left = max_bytes - content.size();
        if (left < want) want = static_cast<std::size_t>(left) + 1;
        auto n = platform::read_some(*file, std::span<char>(chunk.data(), want));
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        content.append(chunk.data(), *n);
        if (content.size() > max_bytes) return fail(kFileTooLargeMessage);
    }
    return content;
}

}  // namespace nolt
