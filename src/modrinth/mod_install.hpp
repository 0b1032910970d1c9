// Installs of Modrinth mods into an instance's "mods" folder: an approved
// plan, dependencies first, or one version alone. Each file is downloaded
// from the CDN, checked, written new, read back, and only then receipted.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "instance_store/profile.hpp"
#include "modrinth/records.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::modrinth {

inline constexpr const char* kBadApprovedListMessage = "Nieprawidłowa lista zatwierdzonych wersji.";
inline constexpr const char* kPlanChangedMessage = "Plan się zmienił. Sprawdź ponownie wersje i zależności.";
inline constexpr const char* kAckConflictsMessage = "Potwierdź informacje o możliwych konfliktach.";
inline constexpr const char* kInstanceChangedMessage = "Instancja zmieniła się w trakcie instalacji.";
inline constexpr const char* kInstallStoppedMessage =
    "Instalacja zatrzymana (przetworzono {} z {} plików). Poprawne pliki pozostają na dysku. {}";
inline constexpr const char* kBadModrinthIdMessage = "Nieprawidłowy identyfikator Modrinth.";
inline constexpr const char* kOtherVersionAnswerMessage = "Odpowiedź dotyczy innej wersji.";
inline constexpr const char* kAckDependenciesMessage = "Potwierdź informację o zależnościach i konfliktach.";
inline constexpr const char* kNameTakenMessage = "Istnieje plik o tej nazwie, ale innej zawartości. Niczego nie nadpisano.";
inline constexpr const char* kDownloadMismatchMessage = "Plik nie zgadza się z sumą SHA-512 lub rozmiarem Modrinth.";
inline constexpr const char* kInstanceChangedDuringDownloadMessage = "Instancja zmieniła się w trakcie pobierania.";
inline constexpr const char* kWrittenModMismatchMessage =
    "Zapisany mod nie przeszedł kontroli SHA-512. Nie zapisano potwierdzenia instalacji.";

// One file put into an instance.
struct InstalledModFile {
    std::string filename;
    std::string version;  // the version's number
    std::uint64_t bytes = 0;
    bool reused = false;
    std::uint64_t required = 0;
};

// {filename, version, bytes, reused, required}.
nlohmann::ordered_json installed_mod_file_json(const InstalledModFile& file);

// Downloads, checks and writes one version's file, then its receipt. The
// profile is the one read when the command began.
Result<InstalledModFile> write_mod_file(const std::filesystem::path& game_root, std::string_view instance_id,
                                        const instance_store::Profile& snapshot, const http::Client& client,
                                        std::string_view project_id, const ModVersion& version);

// The two command bodies, each under the queue hold and the install lock.
Result<std::vector<InstalledModFile>> install_mod_plan(const std::filesystem::path& game_root,
                                                       std::string_view instance_id, std::string_view project_id,
                                                       std::string_view version_id,
                                                       const std::vector<std::string>& approved, bool ack_conflicts);
Result<InstalledModFile> install_mod_version(const std::filesystem::path& game_root, std::string_view instance_id,
                                             std::string_view project_id, std::string_view version_id,
                                             bool ack_dependencies);

}  // namespace nolt::modrinth
