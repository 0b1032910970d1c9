// Ed25519 signatures (RFC 8032) over OpenSSL: verification with a raw 32-byte
// public key, and signing from a raw 32-byte seed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nolt {

inline constexpr std::size_t kEd25519KeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

// True when `signature` (64 bytes) signs `message` under `public_key` (32 bytes).
bool ed25519_verify(std::string_view public_key, std::string_view signature, std::string_view message);

struct Ed25519KeyPair {
    std::string seed;        // 32 bytes: the private key
    std::string public_key;  // 32 bytes
};

// The key pair of a 32-byte seed; nothing when OpenSSL cannot form it.
std::optional<Ed25519KeyPair> ed25519_key_pair(std::string_view seed);
// The 64-byte signature of `message` under the pair's seed; nothing on failure.
std::optional<std::string> ed25519_sign(const Ed25519KeyPair& pair, std::string_view message);

}  // namespace nolt
