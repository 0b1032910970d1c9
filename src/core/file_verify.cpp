#include "core/file_verify.hpp"

#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "platform/file_system.hpp"

#include <array>

namespace nolt {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr const char* kDigestStartFailed = "SHA-1: nie można uruchomić skrótu.";

// `name` inside `dir`, or a whole path when `dir` is null.
Result<bool> verify_entry(const platform::Fd* dir, const std::filesystem::path& name, const DownloadTask& task,
                          const std::atomic<bool>& cancel) {
    // The entry's own type first, so a device or FIFO is never opened.
    NOLT_TRY(const bool present, dir ? check_plain_file_or_absent(*dir, name) : check_plain_file_or_absent(name));
    if (!present) return false;
    // The length is read on the open descriptor, so it belongs to the file
    // that is then hashed. A wrong length costs no read.
    std::uint64_t length = 0;
    auto file = platform::open_regular_file(dir, name, length);
    if (!file) {
        switch (file.error().kind) {
            case platform::FsError::Kind::absent: return false;
            case platform::FsError::Kind::wrong_type: return fail(kSpecialEntryMessage);
            default: return fail(file.error().text());
        }
    }
    if (length != task.size) return false;

    Digest digest(DigestKind::sha1);
    if (!digest.started()) return fail(kDigestStartFailed);
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    std::array<char, kChunkBytes> chunk;  // filled by each read before use
    std::uint64_t total = 0;
    for (;;) {
        auto n = platform::read_some(*file, chunk);
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        total += *n;
        if (total > task.size) return false;  // the file grew after its length was read
        digest.update({chunk.data(), *n});
        if (cancel.load()) return fail(kDownloadCancelledMessage);
    }
    if (total != task.size) return false;  // it shrank meanwhile
    return digest.finish_hex() == task.sha1;
}

}  // namespace

Result<bool> verify_existing_file(const std::filesystem::path& path, const DownloadTask& task,
                                  const std::atomic<bool>& cancel) {
    return verify_entry(nullptr, path, task, cancel);
}

Result<bool> verify_existing_file(const platform::Fd& dir, const std::filesystem::path& name, const DownloadTask& task,
                                  const std::atomic<bool>& cancel) {
    return verify_entry(&dir, name, task, cancel);
}

}  // namespace nolt
