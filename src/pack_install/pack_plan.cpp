/*
 * Turns a project id and a version id into a checked PackPlan. plan_modpack fetches the project,
 * the version and then the archive, and each answer must pass its checks before the next request
 * is made. Only archive bytes that match the declared size and SHA-512 reach plan_pack_archive,
 * whose result is finally compared with what the version declares. pack_plan_json turns a finished
 * plan into the reply.
 */
#include "pack_install/pack_plan.hpp"

#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "modrinth/api.hpp"
#include "modrinth/mod_checks.hpp"

namespace nolt::pack_install {
namespace {

using Json = nlohmann::json;

constexpr const char* kBadIdsMessage = "Nieprawidłowy projekt lub wydanie paczki.";
constexpr const char* kProjectRefusedMessage = "Paczka nie jest zatwierdzonym projektem klienta.";
constexpr const char* kBadVersionMessage = "Nieprawidłowe wydanie paczki.";
constexpr const char* kNoArchiveMessage = "Brak oficjalnego archiwum .mrpack.";
constexpr const char* kBadArchiveNameMessage = "Nieprawidłowa nazwa archiwum.";
constexpr const char* kBadArchiveSourceMessage = "Nieobsługiwane źródło archiwum.";
constexpr const char* kNoArchiveShaMessage = "Brak SHA-512 archiwum.";
constexpr const char* kArchiveSizeMessage = "Archiwum przekracza limit 64 MiB.";
constexpr const char* kArchiveMismatchMessage = "Archiwum paczki nie zgadza się z metadanymi.";
constexpr const char* kVersionDeclarationMessage = "Archiwum nie zgadza się z deklaracją wersji paczki.";

// The answer must carry the very id that was asked for. Only the client_side value "unsupported"
// refuses a pack, so "optional" is accepted.
bool project_accepted(const Json& project, std::string_view project_id) {
    return project.is_object() && modrinth::text_member_is(project, "id", project_id) &&
           modrinth::text_member_is(project, "project_type", "modpack") &&
           modrinth::text_member_is(project, "status", "approved") &&
           !modrinth::text_member_is(project, "client_side", "unsupported");
}

// The project_id test ties the version to the project, so a valid version id of some other pack is
// refused. Release is the one accepted type; a beta fails.
bool version_accepted(const Json& version, std::string_view project_id) {
    return modrinth::text_member_is(version, "project_id", project_id) &&
           modrinth::text_member_is(version, "status", "listed") &&
           modrinth::text_member_is(version, "version_type", "release");
}

}  // namespace

Result<PackPlan> plan_modpack(const http::Client& client, std::string_view project_id, std::string_view version_id) {
    // Both ids become part of request addresses below, so their form is checked before the first
    // request.
    if (!modrinth::is_modrinth_id(project_id) || !modrinth::is_modrinth_id(version_id)) return fail(kBadIdsMessage);
    NOLT_TRY(const Json project,
             modrinth::get_json(client, modrinth::api_url("/project/" + std::string(project_id))));
    if (!project_accepted(project, project_id)) return fail(kProjectRefusedMessage);
    NOLT_TRY(const Json version, modrinth::fetch_modrinth_version(client, version_id));
    if (!version_accepted(version, project_id)) return fail(kBadVersionMessage);

    // files and archive point into version, so version must stay alive and unchanged while they
    // are used. A missing files member ends in the same error as a list without an archive.
    const Json* files = json::find_member(version, "files");
    const Json* archive = files ? pick_pack_archive(*files) : nullptr;
    if (!archive) return fail(kNoArchiveMessage);
    // The name is checked before the address because is_cdn_file_url takes it as one of the parts
    // to match.
    const std::string filename = modrinth::string_member(*archive, "filename").value_or("");
    if (!is_safe_file_name(filename)) return fail(kBadArchiveNameMessage);
    const auto url = modrinth::string_member(*archive, "url");
    if (!url || !modrinth::is_cdn_file_url(*url, project_id, version_id, filename))
        return fail(kBadArchiveSourceMessage);
    const auto sha = modrinth::file_sha512(*archive);
    if (!sha) return fail(kNoArchiveShaMessage);
    const std::string& archive_sha = *sha;
    const Json* size_value = json::find_member(*archive, "size");
    const auto size = size_value ? json::as_unsigned(*size_value) : std::nullopt;
    // Zero, a missing size and an oversized archive share one message. The limit is inclusive:
    // 67108864 bytes pass, 67108865 do not.
    if (!size || *size == 0 || *size > kMaxPackArchiveBytes) return fail(kArchiveSizeMessage);

    NOLT_TRY(http::Response response, client.get(*url));
    NOLT_TRY(const std::string body, modrinth::read_modrinth_body(response, *size));
    // The declared size was also handed to the read above; this comparison catches a shorter body,
    // and the hash is computed only when the lengths agree.
    if (body.size() != *size || sha512_hex(body) != archive_sha) return fail(kArchiveMismatchMessage);

    NOLT_TRY(PackPlan plan, plan_pack_archive(body));
    // plan_pack_archive leaves this field to its caller. install_modpack later compares it with
    // the hash the user approved.
    plan.archive_sha = archive_sha;
    // This has to wait until the archive is read, since plan.game comes from there. A pack whose
    // index says 1.20.1 fails when its version lists only 1.20.4.
    if (!modrinth::member_list_has(version, "game_versions", plan.game) ||
        !modrinth::member_list_has(version, "loaders", "fabric"))
        return fail(kVersionDeclarationMessage);
    return plan;
}

// Keys appear in the reply in the order assigned here. files holds target paths only; the override
// contents stay out.
nlohmann::ordered_json pack_plan_json(const PackPlan& plan) {
    nlohmann::ordered_json out;
    out["name"] = plan.name;
    out["game"] = plan.game;
    out["fabricVersion"] = plan.fabric_version;
    out["archiveSha"] = plan.archive_sha;
    out["required"] = plan.required;
    out["overrides"] = plan.overrides;
    out["skippedOptional"] = plan.skipped_optional;
    out["skippedServer"] = plan.skipped_server;
    out["downloadBytes"] = plan.download_bytes;
    out["overrideBytes"] = plan.override_bytes;
    out["files"] = plan.files;
    return out;
}

}  // namespace nolt::pack_install
