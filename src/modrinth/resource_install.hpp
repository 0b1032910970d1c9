// The install of one resource pack or shader pack version into an instance's
// "resourcepacks" or "shaderpacks" folder: a single ZIP file, checked for its
// size, SHA-512 and structure before it is written new beside the others. A
// file of that name already there is reused when it is the same pack, and
// never replaced.
#pragma once
#include "core/result.hpp"
#include "modrinth/mod_install.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nolt::modrinth {

inline constexpr const char* kCloseGameForResourcesMessage = "Zamknij Minecraft przed zmianą zasobów.";
inline constexpr const char* kConfirmResourceMessage = "Potwierdź pobranie zasobów.";
inline constexpr const char* kResourceDependenciesMessage = "Wydanie zasobów wymaga ręcznego rozwiązania zależności.";
inline constexpr const char* kResourceNameTakenMessage = "Plik o tej nazwie już istnieje. Niczego nie nadpisano.";
inline constexpr const char* kZipEntryCountMessage = "Nieprawidłowa liczba wpisów ZIP.";
inline constexpr const char* kZipStructureMessage = "ZIP nie zawiera oczekiwanej struktury zasobów.";

// Entries a pack may hold, and its declared sizes.
inline constexpr std::uint64_t kMaxResourceZipEntries = 20'000;
inline constexpr std::uint64_t kMaxResourceEntryBytes = 128ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxResourceUnpackedBytes = 512ull * 1024 * 1024;

// The archive's structure for `kind` ("resourcepack": a "pack.mcmeta" file at
// the root; "shader": a file under "shaders/"), every entry passing the
// archive entry check. Nothing is inflated.
Result<void> check_resource_zip(std::string_view bytes, std::string_view kind);

// The command body, under the queue hold and the install lock.
Result<InstalledModFile> install_resource_pack(const std::filesystem::path& game_root, std::string_view instance_id,
                                               std::string_view kind, std::string_view project_id,
                                               std::string_view version_id, bool confirmed);

}  // namespace nolt::modrinth
