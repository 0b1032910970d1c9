// The receipt of a mod installed from Modrinth: modrinth/<project>.json in the
// instance folder, naming the version, the file in "mods" and its SHA-512.
#pragma once
#include "core/result.hpp"
#include "modrinth/records.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::modrinth {

inline constexpr const char* kBadInstalledReceiptMessage = "Nieprawidłowy zapis zainstalowanego moda.";
inline constexpr const char* kBadPreviousReceiptMessage = "Nieprawidłowy zapis poprzedniej instalacji.";
inline constexpr const char* kPreviousVersionActiveMessage =
    "Poprzednia wersja tego moda jest aktywna. Wyłącz ją przed instalacją innej wersji.";
inline constexpr const char* kFileSwitchedOffMessage =
    "Ten plik znajduje się w modach wyłączonych. Włącz go w bibliotece lokalnej.";
inline constexpr const char* kOtherContentMessage = "Plik {} ma inną zawartość. Niczego nie nadpisano.";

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

// How a version's file meets the instance before it goes in.
struct ExistingModCheck {
    std::filesystem::path receipt_path;
    std::filesystem::path target_path;  // "mods" + the file's name
    bool reused = false;                // the target already is exactly the file
};

// Refuses an invalid previous receipt, a previous version still active under
// another name, a switched-off copy of the file and another file of its name.
Result<ExistingModCheck> check_existing_mod(const std::filesystem::path& game_root, std::string_view instance_id,
                                            std::string_view project_id, const ModFile& file);
// Whether `path` is a plain file of the file's size and SHA-512.
Result<bool> mod_file_matches(const std::filesystem::path& path, const ModFile& file);
// Writes the receipt (pretty, keys in order) in place of an older one.
Result<void> write_mod_receipt(const std::filesystem::path& path, std::string_view project_id,
                               std::string_view version_id, const ModFile& file);

}  // namespace nolt::modrinth
