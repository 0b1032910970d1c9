#include "core/random_token.hpp"

#include "core/base64.hpp"
#include "platform/random.hpp"

#include <array>
#include <algorithm>

namespace nolt {

std::string base64url(std::string_view bytes) {
    // The standard encoding with the URL-safe alphabet and without padding.
    std::string out = base64_encode(bytes);
    while (!out.empty() && out.back() == '=') out.pop_back();
    std::ranges::replace(out, '+', '-');
    std::ranges::replace(out, '/', '_');
    return out;
}

std::string random_token_b64() {
    std::array<unsigned char, 32> bytes{};
    platform::fill_random(bytes);
    return base64url(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace nolt
