#include "core/digest.hpp"

#include <algorithm>
#include <array>
#include <openssl/evp.h>

namespace nolt {
namespace {

const EVP_MD* algorithm(DigestKind kind) {
    switch (kind) {
        case DigestKind::sha1: return EVP_sha1();
        case DigestKind::sha256: return EVP_sha256();
        case DigestKind::sha512: return EVP_sha512();
    }
    return nullptr;
}

bool is_lower_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string one_shot_hex(DigestKind kind, std::string_view bytes) {
    Digest digest(kind);
    digest.update(bytes);
    return digest.finish_hex();
}

}  // namespace

Digest::Digest(DigestKind kind) : context_(EVP_MD_CTX_new()) {
    if (context_ && EVP_DigestInit_ex(context_, algorithm(kind), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        context_ = nullptr;
    }
}

Digest::~Digest() { EVP_MD_CTX_free(context_); }

void Digest::update(std::string_view bytes) {
    if (context_ && !bytes.empty()) EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

std::string Digest::finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> value{};
    unsigned int size = 0;
    if (!context_ || EVP_DigestFinal_ex(context_, value.data(), &size) != 1) return {};
    return std::string(reinterpret_cast<const char*>(value.data()), size);
}

std::string Digest::finish_hex() {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string value = finish();
    std::string out;
    out.reserve(value.size() * 2);
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

std::string sha1_hex(std::string_view bytes) { return one_shot_hex(DigestKind::sha1, bytes); }
std::string sha256_hex(std::string_view bytes) { return one_shot_hex(DigestKind::sha256, bytes); }
std::string sha512_hex(std::string_view bytes) { return one_shot_hex(DigestKind::sha512, bytes); }

bool is_lower_hex(std::string_view text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), is_lower_hex_digit);
}

bool is_hex(std::string_view text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return is_lower_hex_digit(c) || (c >= 'A' && c <= 'F');
           });
}

}  // namespace nolt
