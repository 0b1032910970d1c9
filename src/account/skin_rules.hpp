// The rules a skin is judged by before anything is kept or sent: the PNG
// header of a skin texture, the address of the profile's active skin, and
// the multipart body of an upload. Pure functions of their input.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::size_t kSkinPngLimit = 65536;
// The texture host serves a skin under this path and its hash.
inline constexpr std::string_view kTexturePath = "/texture/";

// The texture of the profile's active skin, as its address names it.
struct ActiveSkin {
    std::string hash;  // 32 to 64 hexadecimal digits
    bool slim = false;
};

// 33 to 65,536 bytes of PNG whose first chunk is an IHDR of 64 × 64 or 64 × 32.
bool is_skin_png(std::string_view bytes);
// The height the IHDR names (only meaningful when `is_skin_png` holds).
std::uint32_t skin_png_height(std::string_view bytes);

// The first ACTIVE skin of a profile answer whose address is on `texture_host`.
Result<ActiveSkin> active_skin(const nlohmann::json& profile, std::string_view texture_host);
// The multipart body of an upload: the variant part, then the file part.
std::string skin_upload_body(std::string_view boundary, std::string_view png, bool slim);

}  // namespace nolt::account
