// Instance folders under the game root: where an instance lives, the lookups
// every operation finds it through, and the store that creates or updates a
// folder and its `instance.json` from a profile.
#pragma once
#include "core/result.hpp"
#include "instance_store/profile.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace nolt::instance_store {

inline constexpr const char* kBadInstanceIdMessage = "Nieprawidłowy identyfikator instancji.";
inline constexpr const char* kBadInstanceDirMessage = "Nieprawidłowy katalog instancji.";
inline constexpr const char* kPrepareFirstMessage = "Najpierw przygotuj katalog instancji.";
inline constexpr const char* kUnsupportedFolderMessage = "Nieobsługiwany folder.";
inline constexpr const char* kFolderMissingMessage = "Folder nie istnieje. Przygotuj go ponownie.";
inline constexpr const char* kBadInstanceFileMessage = "Nieprawidłowy plik instancji.";
inline constexpr const char* kIdMismatchMessage = "Identyfikator instancji nie pasuje.";

inline constexpr const char* kInstanceFileName = "instance.json";
// Largest `instance.json` that is read.
inline constexpr std::uintmax_t kMaxInstanceFileBytes = 8192;

// <game root>/instances/<id>, computed only; the id must follow the id rule.
Result<std::filesystem::path> instance_dir(const std::filesystem::path& game_root, std::string_view id);

// False when nothing is there, true for a directory that is not a link,
// kBadInstanceDirMessage for anything else.
Result<bool> check_instance_dir_or_absent(const std::filesystem::path& path);

// The instance folder when the game root, `instances` and it all exist as
// plain directories; none when one of them is absent.
Result<std::optional<std::filesystem::path>> find_instance_dir(const std::filesystem::path& game_root,
                                                                std::string_view id);

// One folder of a prepared instance: `kind` is "instance" (the folder
// itself), "mods", "saves", "logs", "config", "screenshots", "resourcepacks"
// or "shaderpacks"; the folder must exist.
Result<std::filesystem::path> instance_folder(const std::filesystem::path& game_root, std::string_view id,
                                              std::string_view kind);

// The stored profile of a prepared instance, checked, and stored under `id`.
Result<Profile> read_instance_profile(const std::filesystem::path& game_root, std::string_view id);

// Creates or updates the instance folder of `profile`: the folder and its
// sub-folders where missing, `instance.json` written only when its bytes
// change. Stores never overlap (one process-wide lock).
Result<void> store_instance(const std::filesystem::path& game_root, const Profile& profile);

}  // namespace nolt::instance_store
