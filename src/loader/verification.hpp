// Whether the loader of one game version is complete and unchanged: the
// receipt, the stored profile and every library jar are checked against each
// other and against the profile rules. Reads only; takes no lock.
#pragma once
#include "core/result.hpp"
#include "loader/loader_spec.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::loader {

inline constexpr std::uint64_t kMaxStoredDocumentBytes = 12ull * 1024 * 1024;

struct LoaderInspection {
    std::string game;
    std::string loader;       // the receipt's loader version; empty without a receipt
    std::uint64_t expected = 0;
    std::uint64_t verified = 0;
    bool ready = false;
    std::string message;
    bool operator==(const LoaderInspection&) const = default;
};

// Relative paths under the game root.
std::string receipt_rel_path(const LoaderSpec& spec, std::string_view game);
std::string loader_folder_rel_path(const LoaderSpec& spec, std::string_view game, std::string_view loader);

Result<LoaderInspection> verify_loader_install(const LoaderSpec& spec, const std::filesystem::path& root,
                                               std::string_view game);

// The inspect commands' reply, members in their fixed order.
nlohmann::ordered_json loader_inspection_json(const LoaderInspection& inspection);

}  // namespace nolt::loader
