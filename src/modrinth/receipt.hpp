// The receipt of a mod installed from Modrinth: modrinth/<project>.json in the
// instance folder, naming the version, the file in "mods" and its SHA-512.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::modrinth {

inline constexpr const char* kBadInstalledReceiptMessage = "Nieprawidłowy zapis zainstalowanego moda.";

// Largest receipt that is read.
inline constexpr std::uintmax_t kMaxReceiptBytes = 8192;

struct Receipt {
    std::string project;
    std::string version_id;
    std::string filename;
    std::string sha512;
};

// Where the receipt of `project_id` lies; resolving it creates the instance's
// "modrinth" folder when missing.
Result<std::filesystem::path> receipt_path(const std::filesystem::path& game_root, std::string_view instance_id,
                                           std::string_view project_id);

// The four fields of a receipt's text, in any order (others ignored), or the
// JSON reader's text for anything else.
Result<Receipt> parse_receipt(std::string_view bytes);
// Whether a receipt belongs to `project_id` and its fields have their forms.
bool is_valid_receipt(const Receipt& receipt, std::string_view project_id);

// The instance's receipt for the project: none when there is none.
Result<std::optional<Receipt>> read_mod_receipt(const std::filesystem::path& game_root, std::string_view instance_id,
                                                std::string_view project_id);

}  // namespace nolt::modrinth
