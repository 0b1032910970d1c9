/*
 * Computes SHA-1 through OpenSSL's EVP interface, with the context hidden in Ctx so that users of
 * the class need no OpenSSL header. A null context marks a failed setup: update then does nothing
 * and finish_hex returns an empty string.
 */
#include "downloader/sha1.hpp"

#include <array>
#include <openssl/evp.h>

namespace nolt::downloader {

struct Sha1::Ctx {
    EVP_MD_CTX* md = nullptr;
    // EVP_MD_CTX_free accepts null, so a failed setup needs no special case.
    ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha1::Sha1() : ctx_(std::make_unique<Ctx>()) {
    ctx_->md = EVP_MD_CTX_new();
    // Only an out-of-memory condition fails here; the digest then reads empty,
    // which matches no expected sum.
    if (ctx_->md && EVP_DigestInit_ex(ctx_->md, EVP_sha1(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_->md);
        ctx_->md = nullptr;
    }
}

// Defined here, where Ctx is complete, because unique_ptr needs the full type to delete it.
Sha1::~Sha1() = default;

void Sha1::update(std::string_view bytes) {
    if (ctx_->md) EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size());
}

std::string Sha1::finish_hex() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<unsigned char, EVP_MAX_MD_SIZE> value{};
    unsigned int size = 0;
    if (!ctx_->md || EVP_DigestFinal_ex(ctx_->md, value.data(), &size) != 1) return {};
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xA7 becomes "a7", so 20 digest bytes give 40 digits.
        out += kDigits[value[i] >> 4];
        out += kDigits[value[i] & 0x0F];
    }
    return out;
}

std::string sha1_hex(std::string_view bytes) {
    Sha1 digest;
    digest.update(bytes);
    return digest.finish_hex();
}

}  // namespace nolt::downloader
