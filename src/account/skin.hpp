// The player's skin on the game services: the active skin read from the
// profile and its texture fetched from the texture host, and the upload of a
// new one. Both go through the checked play session; the page sees only the
// PNG as Base64 text and the arm model, never a token.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::size_t kSkinPngLimit = 65536;
inline constexpr std::size_t kSkinTextLimit = 90000;

struct SkinData {
    std::string png;  // standard Base64 with padding
    bool slim = false;
};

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

// Blocking bodies of the skin commands.
Result<SkinData> fetch_account_skin();
Result<void> upload_skin(std::string_view png_text, bool slim, bool confirmed);

nlohmann::ordered_json skin_data_json(const SkinData& skin);

}  // namespace nolt::account
