// The player's skin on the game services: the active skin read from the
// profile and its texture fetched from the texture host, and the upload of a
// new one. Both go through the checked play session; the page sees only the
// PNG as Base64 text and the arm model, never a token.
#pragma once
#include "account/skin_rules.hpp"
#include "core/result.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

inline constexpr std::size_t kSkinTextLimit = 90000;

struct SkinData {
    std::string png;  // standard Base64 with padding
    bool slim = false;
};

// Blocking bodies of the skin commands.
Result<SkinData> fetch_account_skin();
Result<void> upload_skin(std::string_view png_text, bool slim, bool confirmed);

nlohmann::ordered_json skin_data_json(const SkinData& skin);

}  // namespace nolt::account
