/*
 * Puts mods into an instance, either as an approved list or as one version by itself. Both
 * commands run inside exclusive, read the instance's profile as a snapshot, ask Modrinth what is
 * to go in, and pass the result to write_mod_file. That function downloads only what is not
 * already in place, and writes the receipt last, so a receipt follows a successful check of the
 * file on disk. The snapshot is compared with a fresh profile along the way, because the instance
 * may be edited while the network is busy.
 */
#include "modrinth/mod_install.hpp"

#include "core/digest.hpp"
#include "core/modrinth_client.hpp"
#include "core/plain_files.hpp"
#include "core/text.hpp"
#include "download_queue/hold.hpp"
#include "modrinth/api.hpp"
#include "modrinth/install_lock.hpp"
#include "modrinth/mod_checks.hpp"
#include "modrinth/new_file.hpp"
#include "modrinth/planner.hpp"
#include "modrinth/receipt.hpp"

#include <algorithm>

namespace nolt::modrinth {
namespace {

// Only the game version and the loader decide which files fit, so a change to other profile fields
// does not stop an install.
bool same_game(const instance_store::Profile& a, const instance_store::Profile& b) {
    return a.version == b.version && a.loader == b.loader;
}

// Runs `body` with the queue held and the install lock taken, released in
// the reverse order on every path.
template <class Body>
auto exclusive(Body&& body) -> decltype(body()) {
    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    auto lock = ModDownloadLock::try_take();
    if (!lock) return fail(lock.error());
    // The result is kept in a local so that the lock, then the hold, are given up before the
    // caller receives it, whether it is a value or an error.
    auto result = body();
    { auto released = std::move(*lock); }
    hold.release();
    return result;
}

}  // namespace

nlohmann::ordered_json installed_mod_file_json(const InstalledModFile& file) {
    nlohmann::ordered_json out;
    out["filename"] = file.filename;
    out["version"] = file.version;
    out["bytes"] = file.bytes;
    out["reused"] = file.reused;
    out["required"] = file.required;
    return out;
}

Result<InstalledModFile> write_mod_file(const std::filesystem::path& game_root, std::string_view instance_id,
                                        const instance_store::Profile& snapshot, const http::Client& client,
                                        std::string_view project_id, const ModVersion& version) {
    const ModFile& file = version.file;
    // Run here even after planning, since the folder may have changed since then; for
    // install_mod_version it is the first look at the disk.
    NOLT_TRY(const ExistingModCheck existing, check_existing_mod(game_root, instance_id, project_id, file));
    if (!existing.reused) {
        // Looks once more at the target, so that a name already in use is refused before a
        // download is spent on it.
        NOLT_TRY(const bool taken, check_plain_file_or_absent(existing.target_path));
        if (taken) return fail(kNameTakenMessage);
        NOLT_TRY(http::Response response, client.get(file.url));
        NOLT_TRY(const std::string body, read_modrinth_body(response, kModFileCap));
        // Both size and hash must agree with the version's record before anything reaches the
        // disk; the cheap size test goes first and spares the hashing.
        if (body.size() != file.size || sha512_hex(body) != file.sha512) return fail(kDownloadMismatchMessage);
        // The download can take long, so the profile is read again at the last moment before the
        // write; a file for the old game version or loader must not land in the changed instance.
        NOLT_TRY(const auto fresh, read_mod_instance_profile(game_root, instance_id));
        if (!same_game(fresh, snapshot)) return fail(kInstanceChangedDuringDownloadMessage);
        NOLT_TRY_VOID(write_new_file(existing.target_path, body));
        // Hashes what the disk now holds, not the buffer in memory, so a bad write ends here
        // without a receipt.
        NOLT_TRY(const bool matches, mod_file_matches(existing.target_path, file));
        if (!matches) return fail(kWrittenModMismatchMessage);
    }
    // Reached for reused files too, so a matching file that had no receipt gains one.
    NOLT_TRY_VOID(write_mod_receipt(existing.receipt_path, project_id, version.entry.id, file));
    return InstalledModFile{file.filename, version.entry.number, file.size, existing.reused, version.entry.required};
}

Result<std::vector<InstalledModFile>> install_mod_plan(const std::filesystem::path& game_root,
                                                       std::string_view instance_id, std::string_view project_id,
                                                       std::string_view version_id,
                                                       const std::vector<std::string>& approved, bool ack_conflicts) {
    return exclusive([&]() -> Result<std::vector<InstalledModFile>> {
        // The list holds version ids, not project ids. Its form and length are tested before any
        // disk or network work.
        if (approved.empty() || approved.size() > kMaxPlannedMods ||
            !std::all_of(approved.begin(), approved.end(), [](const std::string& id) { return is_modrinth_id(id); }))
            return fail(kBadApprovedListMessage);
        NOLT_TRY(const auto snapshot, read_mod_instance_profile(game_root, instance_id));
        NOLT_TRY(const http::Client client, modrinth_http_client());
        // The plan is worked out afresh under the lock, because the one the user approved may be
        // stale by now.
        NOLT_TRY(const PlannedInstall planned,
                 plan_mod_install(game_root, instance_id, snapshot, client, project_id, version_id));
        std::vector<std::string> ids;
        for (const auto& item : planned.plan.items) ids.push_back(item.id);
        // Compares length, ids and order: with {a, b} approved, a new plan of {b, a} or {a, b, c}
        // is refused.
        if (ids != approved) return fail(kPlanChangedMessage);
        if (planned.plan.incompatible > 0 && !ack_conflicts) return fail(kAckConflictsMessage);

        std::vector<InstalledModFile> installed;
        // Mods come dependencies first, so a stop midway leaves no newly installed mod without the
        // required mods planned before it.
        for (const auto& mod : planned.mods) {
            // write_mod_file compares profiles only when it downloads; this check covers reused
            // files as well.
            NOLT_TRY(const auto fresh, read_mod_instance_profile(game_root, instance_id));
            if (!same_game(fresh, snapshot)) return fail(kInstanceChangedMessage);
            auto written = write_mod_file(game_root, instance_id, snapshot, client, mod.project_id, mod.version);
            // Nothing is rolled back. If the third of five files fails, the message reports 2 of
            // 5, and a later run finds those two in place and reuses them.
            if (!written)
                return fail(fill_template(kInstallStoppedMessage, {std::to_string(installed.size()),
                                                                   std::to_string(planned.mods.size()),
                                                                   written.error()}));
            installed.push_back(std::move(*written));
        }
        return installed;
    });
}

Result<InstalledModFile> install_mod_version(const std::filesystem::path& game_root, std::string_view instance_id,
                                             std::string_view project_id, std::string_view version_id,
                                             bool ack_dependencies) {
    return exclusive([&]() -> Result<InstalledModFile> {
        // The ids are tested before they become part of a request address.
        if (!is_modrinth_id(project_id) || !is_modrinth_id(version_id)) return fail(kBadModrinthIdMessage);
        NOLT_TRY(const auto snapshot, read_mod_instance_profile(game_root, instance_id));
        NOLT_TRY(const std::string loader, map_loader_to_modrinth(snapshot.loader));
        NOLT_TRY(const http::Client client, modrinth_http_client());
        // Only success or failure matters here; the project's data is not used.
        NOLT_TRY_VOID(fetch_mod_project(client, project_id, snapshot.version, loader));
        NOLT_TRY(const nlohmann::json answer, get_json(client, api_url("/version/" + std::string(version_id))));
        NOLT_TRY(const ModVersion version, accept_mod_version(answer, project_id, snapshot.version, loader));
        if (version.entry.id != version_id) return fail(kOtherVersionAnswerMessage);
        // This route installs no dependencies, so the caller must acknowledge both required and
        // incompatible declarations before the single file goes in.
        if ((version.entry.required > 0 || version.entry.incompatible > 0) && !ack_dependencies)
            return fail(kAckDependenciesMessage);
        return write_mod_file(game_root, instance_id, snapshot, client, project_id, version);
    });
}

}  // namespace nolt::modrinth
