// SHA-1, SHA-256 and SHA-512 over OpenSSL, fed piece by piece so files are
// hashed while they stream, and written as lower-case hex.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace nolt {

enum class DigestKind { sha1, sha256, sha512 };

inline constexpr std::size_t kSha1HexDigits = 40;
inline constexpr std::size_t kSha256HexDigits = 64;
inline constexpr std::size_t kSha512HexDigits = 128;

class Digest {
public:
    explicit Digest(DigestKind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    // False only when OpenSSL could not start the digest (out of memory); such
    // a digest finishes empty, which matches no expected sum.
    bool started() const { return context_ != nullptr; }
    void update(std::string_view bytes);
    // The raw digest bytes; the digest cannot be fed afterwards.
    std::string finish();
    // As finish(), written as lower-case hex digits.
    std::string finish_hex();

private:
    evp_md_ctx_st* context_ = nullptr;
};

std::string sha1_hex(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
std::string sha512_hex(std::string_view bytes);

// True for exactly `digits` characters of 0-9 and a-f.
bool is_lower_hex(std::string_view text, std::size_t digits);
// True for exactly `digits` ASCII hex digits, either case.
bool is_hex(std::string_view text, std::size_t digits);

}  // namespace nolt
