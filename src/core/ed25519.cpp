#include "core/ed25519.hpp"

#include <memory>
#include <openssl/evp.h>

namespace nolt {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

bool ed25519_verify(std::string_view public_key, std::string_view signature, std::string_view message) {
    if (public_key.size() != kEd25519KeyBytes || signature.size() != kEd25519SignatureBytes) return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(public_key), public_key.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), bytes_of(signature), signature.size(), bytes_of(message), message.size()) == 1;
}

std::optional<Ed25519KeyPair> ed25519_key_pair(std::string_view seed) {
    if (seed.size() != kEd25519KeyBytes) return std::nullopt;
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes_of(seed), seed.size()));
    if (!key) return std::nullopt;
    std::string public_key(kEd25519KeyBytes, '\0');
    std::size_t size = public_key.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(public_key.data()), &size) != 1 ||
        size != kEd25519KeyBytes) {
        return std::nullopt;
    }
    return Ed25519KeyPair{std::string(seed), std::move(public_key)};
}

std::optional<std::string> ed25519_sign(const Ed25519KeyPair& pair, std::string_view message) {
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes_of(pair.seed), pair.seed.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return std::nullopt;
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
    std::string signature(kEd25519SignatureBytes, '\0');
    std::size_t size = signature.size();
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, bytes_of(message),
                       message.size()) != 1 ||
        size != kEd25519SignatureBytes) {
        return std::nullopt;
    }
    return signature;
}

}  // namespace nolt
