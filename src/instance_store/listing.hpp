// What an instance folder holds, as the page shows it: whether it is
// prepared, its mod files with their on/off state, and its resource and
// shader packs. Only reads; never opens a file.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::instance_store {

inline constexpr const char* kTooManyModsMessage = "Za dużo wpisów w folderze mods.";
inline constexpr const char* kTooManyPacksMessage = "Za dużo wpisów w folderze zasobów.";
// Directory entries of any kind a listed folder may hold.
inline constexpr std::size_t kMaxFolderEntries = 2000;

struct ModFileEntry {
    std::string name;
    std::uint64_t bytes = 0;
    bool enabled = false;
    bool manageable = false;  // the switch can rename it
};

struct PackFileEntry {
    std::string name;
    std::optional<std::uint64_t> bytes;  // none for a folder
    bool is_folder = false;
};

struct InstanceInfo {
    std::string path;
    bool prepared = false;
    std::vector<ModFileEntry> mods;
    std::vector<PackFileEntry> resourcepacks;
    std::vector<PackFileEntry> shaderpacks;
};

enum class ModFileState { enabled, disabled, not_a_mod };

// By the name's ending, A-Z compared as a-z: ".jar" on, ".jar.disabled" off.
ModFileState mod_file_state(std::string_view name);

// True when `a` sorts before `b` with A-Z taken as a-z, bytes unsigned.
bool compare_names_ignoring_ascii_case(std::string_view a, std::string_view b);

// The packs of one folder: sub-folders and ".zip" files, sorted.
Result<std::vector<PackFileEntry>> list_pack_folder(const std::filesystem::path& folder);

// The listing of one instance; all or nothing.
Result<InstanceInfo> inspect_instance(const std::filesystem::path& game_root, std::string_view id);

// The listing as the commands answer it, keys in their fixed order.
nlohmann::ordered_json instance_info_json(const InstanceInfo& info);

}  // namespace nolt::instance_store
