// A SHA-256 digest fed piece by piece, so runtime files and packages are
// hashed while they stream and never held whole.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace nolt::java_runtime {

class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(std::span<const char> bytes);
    // 64 lower-case hex digits; the stream is spent afterwards.
    std::string finish_hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// True for exactly 64 characters of 0-9 and a-f.
bool is_lower_sha256_hex(std::string_view text);

}  // namespace nolt::java_runtime
