/*
 * Wraps an OpenSSL digest context so that callers can hash data in pieces and get hex text. The
 * constructor readies the context, update may follow as often as needed, and finish_hex ends the
 * sequence once.
 */
#include "java_runtime/sha256_stream.hpp"

#include <array>
#include <openssl/evp.h>
#include <stdexcept>

namespace nolt::java_runtime {

struct Sha256Stream::Context {
    EVP_MD_CTX* md = nullptr;
    // EVP_MD_CTX_free accepts null, so this also holds when the constructor throws because no
    // context was allocated.
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {
    context_->md = EVP_MD_CTX_new();
    // Only an out-of-memory condition makes these fail; nothing sensible can
    // go on without a digest.
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

// Defined here because unique_ptr needs the complete Context to delete it.
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::span<const char> bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(context_->md, bytes.data(), bytes.size());
}

std::string Sha256Stream::finish_hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xaf gives "af".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0f]);
    }
    return out;
}

bool is_lower_sha256_hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace nolt::java_runtime
