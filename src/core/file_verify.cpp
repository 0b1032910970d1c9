#include "core/file_verify.hpp"

#include "core/plain_files.hpp"
#include "platform/file_system.hpp"

#include <array>
#include <memory>
#include <openssl/evp.h>

namespace nolt {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr const char* kDigestStartFailed = "SHA-1: nie można uruchomić skrótu.";

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::string lower_hex(const unsigned char* bytes, unsigned int count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (unsigned int i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

Result<bool> verify_existing_file(const std::filesystem::path& path, const DownloadTask& task,
                                  const std::atomic<bool>& cancel) {
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return false;
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) {
        switch (file.error().kind) {
            case platform::FsError::Kind::absent: return false;
            case platform::FsError::Kind::wrong_type: return fail(kSpecialEntryMessage);
            default: return fail(file.error().text());
        }
    }
    // The length is read on the open descriptor, so it belongs to the file
    // that is then hashed. A wrong length costs no read.
    auto length = platform::file_size(*file);
    if (!length) return fail(length.error().text());
    if (*length != task.size) return false;

    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha1(), nullptr) != 1) {
        return fail(kDigestStartFailed);
    }
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    std::array<char, kChunkBytes> chunk{};
    std::uint64_t total = 0;
    for (;;) {
        auto n = platform::read_some(*file, chunk);
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        total += *n;
        if (total > task.size) return false;  // the file grew after its length was read
        EVP_DigestUpdate(digest.get(), chunk.data(), *n);
        if (cancel.load()) return fail(kDownloadCancelledMessage);
    }
    if (total != task.size) return false;  // it shrank meanwhile
    std::array<unsigned char, EVP_MAX_MD_SIZE> value{};
    unsigned int value_size = 0;
    EVP_DigestFinal_ex(digest.get(), value.data(), &value_size);
    return lower_hex(value.data(), value_size) == task.sha1;
}

}  // namespace nolt
