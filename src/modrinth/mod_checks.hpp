// Whether a Modrinth mod project, and one version of it, may go into an
// instance, and the fetches of the documents that decide it.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "instance_store/profile.hpp"
#include "modrinth/records.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kModInstanceGateMessage = "Wymagana obsługiwana wersja gry i modloader.";
inline constexpr const char* kUnsupportedLoaderMessage = "Wybierz obsługiwany modloader.";
inline constexpr const char* kBadModProjectMessage = "Nieprawidłowy projekt Modrinth.";
inline constexpr const char* kModProjectRefusedMessage =
    "Projekt nie jest zatwierdzonym modem klienta dla tej wersji i modloadera.";
inline constexpr const char* kBadDependencyIdMessage = "Nieprawidłowy identyfikator zależności.";
inline constexpr const char* kVersionIdMismatchMessage = "Niezgodny identyfikator wersji.";
inline constexpr const char* kBadVersionMessage = "Nieprawidłowa wersja.";
inline constexpr const char* kModVersionRefusedMessage =
    "Wersja nie jest zgodnym stabilnym wydaniem dla wybranego modloadera.";
inline constexpr const char* kNoVersionFilesMessage = "Brak plików wersji.";
inline constexpr const char* kBadJarNameMessage = "Nieobsługiwana nazwa pliku JAR.";
inline constexpr const char* kNotMainModFileMessage = "Nie jest to główny plik moda.";
inline constexpr const char* kBadCdnUrlMessage = "Odrzucono nieprawidłowy adres CDN Modrinth.";
inline constexpr const char* kBadSha512Message = "Brak poprawnej sumy SHA-512.";
inline constexpr const char* kBadModSizeMessage = "Nieprawidłowy rozmiar moda.";
inline constexpr const char* kBadDependencyListMessage = "Nieprawidłowa lista zależności.";

// Largest mod file.
inline constexpr std::uint64_t kModFileCap = 64ull * 1024 * 1024;

// The instance's profile when its loader has a Modrinth name and its game
// version is supported.
Result<instance_store::Profile> read_mod_instance_profile(const std::filesystem::path& game_root,
                                                           std::string_view instance_id);
// "Fabric" -> "fabric", "Quilt" -> "quilt", "Forge" -> "forge", "NeoForge" -> "neoforge".
Result<std::string> map_loader_to_modrinth(std::string_view loader);

// GET project: an approved client-side mod listing the loader and game version.
Result<nlohmann::json> fetch_mod_project(const http::Client& client, std::string_view project_id,
                                         std::string_view game_version, std::string_view loader);
// GET the project's versions filtered by loader, then game version.
Result<nlohmann::json> fetch_project_versions(const http::Client& client, std::string_view project_id,
                                              std::string_view loader, std::string_view game_version);
// GET one version; its "id" must be the one asked for.
Result<nlohmann::json> fetch_modrinth_version(const http::Client& client, std::string_view version_id);

// A listed release of the project for the loader and game version, with a
// usable JAR on the CDN and a bounded dependency list.
Result<ModVersion> accept_mod_version(const nlohmann::json& version, std::string_view project_id,
                                      std::string_view game_version, std::string_view loader);
// The primary file (else the first) of a version, checked.
Result<ModFile> pick_primary_mod_file(const nlohmann::json& version, std::string_view project_id,
                                      std::string_view version_id);
// The accepted element with the greatest "date_published" (a date beats none;
// ties go to the later element), or nullptr.
const nlohmann::json* newest_accepted_version(const nlohmann::json& versions, std::string_view project_id,
                                              std::string_view game_version, std::string_view loader);
// The entries of every accepted element, in array order.
std::vector<VersionEntry> accepted_mod_versions(const nlohmann::json& versions, std::string_view project_id,
                                                std::string_view game_version, std::string_view loader);

}  // namespace nolt::modrinth
