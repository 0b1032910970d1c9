// The install of a modpack version as a new instance. The pack is planned
// again and must still be the archive the user approved; the instance is
// built whole in a staging folder (every download checked by size, SHA-1 and
// SHA-512, every file written new and read back) and only then moved into
// place, so it exists complete or not at all.
#pragma once
#include "core/http.hpp"
#include "core/result.hpp"
#include "instance_store/profile.hpp"
#include "pack_install/pack_plan.hpp"
#include "platform/file_system.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::pack_install {

inline constexpr const char* kBadNewInstanceMessage = "Nieprawidłowe dane nowej instancji.";
inline constexpr const char* kArchiveChangedMessage = "Archiwum zmieniło się od zatwierdzenia. Przygotuj ponownie plan.";
inline constexpr const char* kCdnStatusMessage = "CDN zwrócił HTTP {}.";
inline constexpr const char* kCdnLengthMessage = "Rozmiar odpowiedzi CDN jest niezgodny.";
inline constexpr const char* kFileLargerMessage = "Plik większy niż deklaracja paczki.";
inline constexpr const char* kFileMismatchMessage = "Nie zgadza się suma lub rozmiar pliku {}.";
inline constexpr const char* kPathRefusedMessage = "Odrzucono ścieżkę paczki.";
inline constexpr const char* kPackTargetExistsMessage = "Plik docelowy istnieje.";
inline constexpr const char* kWrittenFileMismatchMessage = "Zapisany plik paczki nie przeszedł kontroli integralności.";
inline constexpr const char* kEntryOverCapMessage = "Przekroczono limit rozmiaru wpisu archiwum.";

inline constexpr const char* kPackRecordFileName = "nolt-pack.json";

// What the user approved and names the new instance.
struct NewPackInstance {
    std::string project_id;
    std::string version_id;
    std::string archive_sha;  // the plan's archiveSha
    std::string id;
    std::string name;
    std::uint8_t ram = 0;
};

struct PackInstallResult {
    instance_store::Profile profile;
    std::string fabric_version;
    std::uint64_t files = 0;  // downloads and overrides written
};

// {profile, fabricVersion, files}.
nlohmann::ordered_json pack_install_result_json(const PackInstallResult& result);

// The id, name, ram and archiveSha rules.
Result<void> check_new_pack_instance(const NewPackInstance& request);

// The whole install, under the download-queue hold and the pack lock.
Result<PackInstallResult> install_modpack(const std::filesystem::path& game_root, const NewPackInstance& request);

// One planned file from the CDN: the pack cancel flag is seen before the
// request and before every 64 KiB piece, and the bytes must match the plan.
Result<std::string> download_pack_file(const http::Client& client, const PlanFile& file);
// Writes a file of the pack at its target path inside the staging folder:
// folders made plain on the way, the file created new, flushed and read back.
Result<void> write_pack_file(const std::filesystem::path& staging, std::string_view path, std::string_view bytes);
// The open file's bytes; more than `cap` is kEntryOverCapMessage.
Result<std::string> read_open_file_capped(const platform::Fd& file, std::uint64_t cap);

// The exact bytes of `nolt-pack.json`.
std::string pack_record_json(const NewPackInstance& request, const PackPlan& plan);

}  // namespace nolt::pack_install
