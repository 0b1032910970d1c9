/*
 * Installs one pack version as a new file in an instance's folder. The public entry takes the
 * queue hold and the install lock, then the locked part checks the project and version with
 * Modrinth and either accepts an identical file on disk or downloads and verifies one. Both paths
 * go through the same ZIP check. The instance is read a second time after the download, and the
 * write comes last, so a failed check means nothing is written under the pack's name.
 */
#include "modrinth/resource_install.hpp"

#include "core/archive_check.hpp"
#include "core/bounded_read.hpp"
#include "core/digest.hpp"
#include "core/modrinth_client.hpp"
#include "core/plain_files.hpp"
#include "core/zip_reader.hpp"
#include "download_queue/hold.hpp"
#include "game_launch/game_state.hpp"
#include "instance_store/store.hpp"
#include "modrinth/api.hpp"
#include "modrinth/install_lock.hpp"
#include "modrinth/new_file.hpp"
#include "modrinth/search.hpp"
#include "modrinth/versions.hpp"

#include <system_error>

namespace nolt::modrinth {
namespace {

// An empty result marks an unknown kind; install_resource_pack relies on it to refuse the request
// before it tries the install lock.
std::string_view folder_of(std::string_view kind) {
    if (kind == "resourcepack") return "resourcepacks";
    if (kind == "shader") return "shaderpacks";
    return {};
}

// The marker for a resource pack must be the exact root name, so "assets/pack.mcmeta" does not
// count, while a shader is recognised by a path such as "shaders/final.fsh".
bool marks_structure(std::string_view kind, std::string_view name) {
    return kind == "shader" ? name.starts_with("shaders/") : name == "pack.mcmeta";
}

// Whether the folder holds an entry whose name equals `filename` once both
// are lower-cased.
Result<bool> name_taken_in(const std::filesystem::path& folder, const std::string& filename) {
    // Lower-casing both sides makes "Pack.zip" clash with "pack.ZIP", which a case-insensitive
    // file system would treat as one file.
    const std::string wanted = unicode_lower(filename);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (unicode_lower(it->path().filename().string()) == wanted) return true;
    }
    // A folder that cannot be opened or fully listed ends the loop with the error set, so it is
    // reported as a failure and not as a free name.
    if (error) return fail(error.message());
    return false;
}

Result<InstalledModFile> install_locked(const std::filesystem::path& game_root, std::string_view instance_id,
                                        std::string_view kind, std::string_view folder_kind,
                                        std::string_view project_id, std::string_view version_id) {
    NOLT_TRY(const auto profile, instance_store::read_instance_profile(game_root, instance_id));
    NOLT_TRY(const http::Client client, modrinth_http_client());
    NOLT_TRY_VOID(check_resource_project(client, project_id, kind, profile.version));
    NOLT_TRY(const nlohmann::json answer, get_json(client, api_url("/version/" + std::string(version_id))));
    NOLT_TRY(const ResourceVersion version, parse_resource_version(answer, project_id, profile.version));
    // parse_resource_version only proves that the id is well formed, so it is compared here with
    // the one requested. Dependencies are not resolved by this install, and a single required or
    // incompatible one is enough to refuse.
    if (version.entry.id != version_id || version.entry.required > 0 || version.entry.incompatible > 0)
        return fail(kResourceDependenciesMessage);

    const InstalledModFile installed{version.filename, version.entry.number, version.size, false, 0};
    NOLT_TRY(const auto folder, instance_store::instance_folder(game_root, instance_id, folder_kind));
    const auto target = folder / version.filename;
    NOLT_TRY(const bool present, check_plain_file_or_absent(target));
    if (present) {
        std::error_code error;
        const auto size = std::filesystem::file_size(target, error);
        if (error) return fail(error.message());
        // Comparing sizes first turns a different file away without reading it. A match also keeps
        // the read within kResourceFileCap, because parse_resource_version refuses larger
        // versions.
        if (size != version.size) return fail(kResourceNameTakenMessage);
        NOLT_TRY(const std::string bytes, read_capped_file(target, kResourceFileCap));
        if (sha512_hex(bytes) != version.sha512) return fail(kResourceNameTakenMessage);
        NOLT_TRY_VOID(check_resource_zip(bytes, kind));
        InstalledModFile reused = installed;
        reused.reused = true;
        return reused;
    }

    NOLT_TRY(http::Response response, client.get(version.url));
    NOLT_TRY(const std::string body, read_modrinth_body(response, kResourceFileCap));
    if (body.size() != version.size || sha512_hex(body) != version.sha512) return fail(kDownloadMismatchMessage);
    NOLT_TRY_VOID(check_resource_zip(body, kind));
    // The download takes time, so the profile and folder are read again: a pack chosen for one
    // game version must not land in an instance that has since moved to another.
    NOLT_TRY(const auto fresh, instance_store::read_instance_profile(game_root, instance_id));
    if (fresh.version != profile.version || fresh.loader != profile.loader)
        return fail(kInstanceChangedDuringDownloadMessage);
    NOLT_TRY(const auto fresh_folder, instance_store::instance_folder(game_root, instance_id, folder_kind));
    // The earlier check asked about one exact path; this scan also finds names differing only in
    // case and files that appeared during the download.
    NOLT_TRY(const bool taken, name_taken_in(fresh_folder, version.filename));
    if (taken) return fail(kResourceNameTakenMessage);
    NOLT_TRY_VOID(write_new_file(fresh_folder / version.filename, body));
    return installed;
}

}  // namespace

Result<void> check_resource_zip(std::string_view bytes, std::string_view kind) {
    NOLT_TRY(ZipReader archive, ZipReader::open(bytes));
    const std::uint64_t count = archive.entry_count();
    if (count < 1 || count > kMaxResourceZipEntries) return fail(kZipEntryCountMessage);
    ArchiveCheck check;
    bool found = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        NOLT_TRY(const ZipEntryInfo entry, archive.entry(i));
        NOLT_TRY_VOID(check_archive_entry(check, entry.name, entry.is_directory, entry.unix_mode, entry.size,
                                          kMaxResourceEntryBytes, kMaxResourceUnpackedBytes));
        // The loop goes on once the marker is found, because the remaining entries must still pass
        // the entry check. A directory bearing the marker's name does not count.
        if (!entry.is_directory && marks_structure(kind, entry.name)) found = true;
    }
    if (!found) return fail(kZipStructureMessage);
    return {};
}

Result<InstalledModFile> install_resource_pack(const std::filesystem::path& game_root, std::string_view instance_id,
                                               std::string_view kind, std::string_view project_id,
                                               std::string_view version_id, bool confirmed) {
    // The hold is taken before the game check and, like the lock below, lives until this function
    // returns, so the whole of install_locked runs under both.
    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    if (game_launch::is_game_busy()) return fail(kCloseGameForResourcesMessage);
    if (!confirmed || !is_modrinth_id(version_id)) return fail(kConfirmResourceMessage);
    const std::string_view folder_kind = folder_of(kind);
    if (folder_kind.empty()) return fail(kBadResourceKindMessage);
    NOLT_TRY(ModDownloadLock lock, ModDownloadLock::try_take());
    return install_locked(game_root, instance_id, kind, folder_kind, project_id, version_id);
}

}  // namespace nolt::modrinth
