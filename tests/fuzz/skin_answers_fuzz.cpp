// The skin rules on arbitrary input. The input is read three ways: as the
// bytes of a texture (the PNG rule against an independent reading of its
// header), as a profile answer (an accepted active skin names 32 to 64 hex
// digits, and the address rebuilt from them is accepted again with the same
// hash), and as the PNG of an upload (the body holds it whole between the
// fixed part texts).
#include "account/skin_rules.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kHost = "textures.minecraft.net";

bool header_says_skin(const std::string& bytes) {
    static const std::string start("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    if (bytes.size() < 33 || bytes.size() > 65536 || bytes.compare(0, 16, start) != 0) return false;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool wide = at(16) == 0 && at(17) == 0 && at(18) == 0 && at(19) == 64;
    const bool high = at(20) == 0 && at(21) == 0 && at(22) == 0 && (at(23) == 64 || at(23) == 32);
    return wide && high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (nolt::account::is_skin_png(input) != header_says_skin(input)) std::abort();

    const auto profile = nlohmann::json::parse(input, nullptr, false);
    if (!profile.is_discarded()) {
        if (const auto skin = nolt::account::active_skin(profile, kHost)) {
            if (skin->hash.size() < 32 || skin->hash.size() > 64) std::abort();
            if (skin->hash.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) std::abort();
            const nlohmann::json rebuilt = {{"skins", {{{"state", "ACTIVE"}, {"url", std::string("https://") + kHost + "/texture/" + skin->hash}}}}};
            const auto again = nolt::account::active_skin(rebuilt, kHost);
            if (!again || again->hash != skin->hash) std::abort();
        }
    }

    const std::string boundary(43, 'b');
    const auto body = nolt::account::skin_upload_body(boundary, input, size % 2 == 0);
    const std::string head_end = "Content-Type: image/png\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    const auto png_at = body.find(head_end) + head_end.size();
    if (!body.ends_with(tail) || body.compare(png_at, input.size(), input) != 0 || png_at + input.size() + tail.size() != body.size()) std::abort();
    return 0;
}
