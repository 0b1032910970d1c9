// A running SHA-1 digest, fed piece by piece, written as lower-case hex.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace nolt::downloader {

class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

    void update(std::string_view bytes);
    // 40 lower-case hex digits; the digest cannot be fed afterwards.
    std::string finish_hex();

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};

std::string sha1_hex(std::string_view bytes);

}  // namespace nolt::downloader
