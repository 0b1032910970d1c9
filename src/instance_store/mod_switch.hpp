// Switching one mod file off or on by its name: "x.jar" becomes
// "x.jar.disabled" and back. The file is never copied: a hard link gives it
// the new name, then the old name is removed.
#pragma once
#include "core/result.hpp"
#include "instance_store/listing.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace nolt::instance_store {

inline constexpr const char* kUnsupportedFileNameMessage = "Nieobsługiwana nazwa pliku.";
inline constexpr const char* kNotAModMessage = "Wybierz plik JAR lub JAR.disabled.";
inline constexpr const char* kModMissingMessage = "Nie znaleziono pliku. Odśwież listę.";
inline constexpr const char* kNewNameBadMessage = "Nazwa pliku jest za długa lub nieprawidłowa.";
inline constexpr const char* kTargetExistsMessage = "Plik o nazwie docelowej już istnieje. Nie zmieniono żadnego pliku.";
inline constexpr const char* kSwitchFailedTemplate = "Nie udało się zmienić stanu moda: {}";

// The two file-system steps of a switch, replaceable in tests to show the
// roll-back; each answers the system's error, or success.
struct LinkSteps {
    std::error_code (*link)(const std::filesystem::path& from, const std::filesystem::path& to);
    std::error_code (*remove)(const std::filesystem::path& path);
};
LinkSteps system_link_steps();

// Gives the mod `name` in the instance's `mods` folder the state `enabled`
// and answers the listing after it. The caller has checked the game state.
Result<InstanceInfo> set_mod_enabled(const std::filesystem::path& game_root, std::string_view id,
                                     std::string_view name, bool enabled, LinkSteps steps = system_link_steps());

}  // namespace nolt::instance_store
