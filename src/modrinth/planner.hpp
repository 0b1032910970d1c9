// The plan of a mod install: the chosen version and, to any depth, every
// dependency a planned version requires, each with the version that would go
// in, in the order they would be installed (dependencies first).
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "instance_store/profile.hpp"
#include "modrinth/records.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kBadDependencyProjectMessage = "Zależność nie wskazuje poprawnego projektu Modrinth.";
inline constexpr const char* kTwoVersionsMessage = "Dwie zależności wymagają różnych wersji tego samego moda.";
inline constexpr const char* kCycleMessage = "Zależności tworzą cykl. Instalacja automatyczna została zatrzymana.";
inline constexpr const char* kTooManyModsMessage = "Za dużo zależności w jednym pobraniu (maks. 12 modów).";
inline constexpr const char* kNoDependencyReleaseMessage = "Brak zgodnego stabilnego wydania zależności: {}.";
inline constexpr const char* kOtherVersionActiveMessage = "Inna wersja moda {} jest aktywna. Wyłącz ją przed zmianą.";
inline constexpr const char* kExternalFileMessage = "Zależność wymaga zewnętrznego pliku. Zainstaluj ją ręcznie.";
inline constexpr const char* kNoDependencyProjectMessage = "Brak projektu zależności.";
inline constexpr const char* kSameFileNameMessage = "Dwa mody używają tej samej nazwy pliku.";
inline constexpr const char* kDeclaredConflictMessage = "Zadeklarowany konflikt w planie instalacji: {}.";
inline constexpr const char* kDownloadLimitMessage = "Pobranie przekracza limit 192 MiB.";

inline constexpr std::size_t kMaxPlannedMods = 12;
inline constexpr std::uint64_t kMaxPlanDownloadBytes = 192ull * 1024 * 1024;

// One planned mod, as the install takes it.
struct ResolvedMod {
    std::string project_id;
    std::string title;
    ModVersion version;
    nlohmann::json dependencies;  // the version's "dependencies" array
};

struct ModPlanItem {
    std::string project_id;
    std::string title;
    std::string id;
    std::string number;
    std::string filename;
    std::uint64_t bytes = 0;
    bool reused = false;
};

struct ModPlan {
    std::vector<ModPlanItem> items;
    std::uint64_t download_bytes = 0;
    std::uint64_t incompatible = 0;
};

struct PlannedInstall {
    ModPlan plan;
    std::vector<ResolvedMod> mods;  // in plan order
};

// {items: [{projectId, title, id, number, filename, bytes, reused}], downloadBytes, incompatible}.
nlohmann::ordered_json mod_plan_json(const ModPlan& plan);

// Plans the install of `version_id` of `project_id` into the instance whose
// profile `read_mod_instance_profile` gave.
Result<PlannedInstall> plan_mod_install(const std::filesystem::path& game_root, std::string_view instance_id,
                                        const instance_store::Profile& profile, const http::Client& client,
                                        std::string_view project_id, std::string_view version_id);

// The command body: the instance gate, a client, then the plan.
Result<ModPlan> plan_mod(const std::filesystem::path& game_root, std::string_view instance_id,
                         std::string_view project_id, std::string_view version_id);

}  // namespace nolt::modrinth
