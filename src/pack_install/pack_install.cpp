/*
 * Builds a new instance from an approved modpack version. install_modpack takes the queue hold,
 * then runs its body through run_pack_install, which supplies the pack lock, the cancel flag and
 * the progress record. The body plans the pack again, compares the archive hash with the approved
 * one and passes the plan to build_instance. There each download goes from download_pack_file to
 * write_pack_file, then the overrides and the two JSON records are written, and the staging folder
 * is moved to its final path. Errors return through Result at each step, so the first failure ends
 * the install.
 */
#include "pack_install/pack_install.hpp"

#include "core/digest.hpp"
#include "core/modrinth_client.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"
#include "download_queue/hold.hpp"
#include "pack_install/pack_progress.hpp"
#include "pack_install/staging.hpp"

#include <array>
#include <span>

namespace nolt::pack_install {
namespace {

namespace fs = std::filesystem;

// Buffer size of both read loops below, and so the most that download_pack_file reads between two
// looks at the cancel flag.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kMaxNameChars = 48;
constexpr std::uint8_t kMaxRam = 16;
constexpr std::array<const char*, 7> kInstanceFolders{"mods",  "resourcepacks", "shaderpacks", "saves",
                                                      "logs", "config",        "screenshots"};

// A name that first_scalars would shorten differs from its own cut and is refused, so an overlong
// name fails here and is not silently trimmed to 48.
bool is_instance_name(std::string_view name) {
    return first_scalars(name, kMaxNameChars) == name && as_pack_name(std::string(name)).has_value();
}

// Creates `target` new with `bytes`, flushed to disk, then reads it back and
// compares length and SHA-512.
Result<void> write_new_checked_file(const fs::path& target, std::string_view bytes) {
    {
        // The inner scope ends the writing handle before the file is opened again. close is called
        // explicitly so that its error is reported.
        auto created = platform::create_new_file(target);
        if (!created) return fail(created.error().text());
        if (auto written = platform::write_all(*created, bytes); !written) return fail(written.error().text());
        if (auto flushed = platform::flush_to_disk(*created); !flushed) return fail(flushed.error().text());
        if (auto closed = created->close(); !closed) return fail(closed.error().text());
    }
    auto opened = platform::open_regular_file(nullptr, target);
    if (!opened) return fail(opened.error().text());
    // The expected length is the cap: a file that reads back longer fails inside the call, and a
    // shorter one is caught by the length comparison that follows.
    NOLT_TRY(const std::string read_back, read_open_file_capped(*opened, bytes.size()));
    if (read_back.size() != bytes.size() || sha512_hex(read_back) != sha512_hex(bytes))
        return fail(kWrittenFileMismatchMessage);
    return {};
}

// Steps 8 to 20 of the install: the staging folder, the files, the records
// and the move into place.
Result<void> build_instance(const fs::path& instances, const fs::path& target, const NewPackInstance& request,
                            const PackPlan& plan, const instance_store::Profile& profile,
                            const http::Client& client) {
    // The instances folder has to exist first, because the staging folder is created inside it.
    NOLT_TRY_VOID(ensure_plain_directory(instances));
    if (entry_is_there(target)) return fail(kTargetInstanceExistsMessage);
    NOLT_TRY(StagingFolder staging, StagingFolder::create(instances));
    // The total counts files, not bytes: 40 downloads and 5 overrides give 45. Each loop below
    // adds one per file, so done reaches the total when both have finished.
    set_pack_download_total(plan.required + plan.overrides);
    for (const char* folder : kInstanceFolders) NOLT_TRY_VOID(ensure_plain_directory(staging.path() / folder));
    for (const auto& file : plan.download_files) {
        // One download is held in memory at a time; its bytes are released before the next file is
        // requested.
        NOLT_TRY(const std::string bytes, download_pack_file(client, file));
        NOLT_TRY_VOID(write_pack_file(staging.path(), file.path, bytes));
        // Counted only after the write and its read-back succeeded, so the progress never includes
        // a file that failed.
        count_pack_download(file.size);
    }
    for (const auto& file : plan.override_files) {
        NOLT_TRY_VOID(check_pack_cancel());
        NOLT_TRY_VOID(write_pack_file(staging.path(), file.path, file.bytes));
        count_pack_override();
    }
    // The last cancel check in this function. A cancel that arrives while the records are being
    // written no longer stops the steps here.
    NOLT_TRY_VOID(check_pack_cancel());
    NOLT_TRY_VOID(write_new_checked_file(staging.path() / "instance.json", instance_store::profile_to_pretty_json(profile)));
    NOLT_TRY_VOID(write_new_checked_file(staging.path() / kPackRecordFileName, pack_record_json(request, plan)));
    // Checked again because the downloads can take long and the target may have appeared since the
    // first check, which only spares a pointless download.
    if (entry_is_there(target)) return fail(kTargetInstanceExistsMessage);
    return staging.move_into_place(target);
}

}  // namespace

nlohmann::ordered_json pack_install_result_json(const PackInstallResult& result) {
    nlohmann::ordered_json out;
    out["profile"] = instance_store::profile_to_json(result.profile);
    out["fabricVersion"] = result.fabric_version;
    out["files"] = result.files;
    return out;
}

Result<void> check_new_pack_instance(const NewPackInstance& request) {
    // The staging prefix is barred so that an instance id cannot look like a staging folder, which
    // lives in the same directory. Ram runs from 1 to 16 inclusive, so the default of 0 is
    // refused.
    const bool valid = instance_store::is_valid_instance_id(request.id) && is_safe_path_segment(request.id) &&
                       !request.id.starts_with(kStagingPrefix) && is_instance_name(request.name) &&
                       request.ram >= 1 && request.ram <= kMaxRam && is_hex(request.archive_sha, kSha512HexDigits);
    if (!valid) return fail(kBadNewInstanceMessage);
    return {};
}

// ordered_json keeps insertion order, so the order of these assignments is the key order in the
// file. Moving a line changes the bytes written.
std::string pack_record_json(const NewPackInstance& request, const PackPlan& plan) {
    nlohmann::ordered_json record;
    record["archiveSha"] = request.archive_sha;
    record["fabricVersion"] = plan.fabric_version;
    record["projectId"] = request.project_id;
    record["required"] = plan.required;
    record["versionId"] = request.version_id;
    return record.dump(2);
}

Result<PackInstallResult> install_modpack(const fs::path& game_root, const NewPackInstance& request) {
    // Taken before run_pack_install, so a refused hold leaves the pack lock and the progress
    // record untouched. As the outer local, it is also released after the pack lock.
    NOLT_TRY(download_queue::QueueHold hold, download_queue::QueueHold::take());
    return run_pack_install([&]() -> Result<PackInstallResult> {
        // Checked inside the body, so bad input also ends up in the progress record as an error.
        NOLT_TRY_VOID(check_new_pack_instance(request));
        NOLT_TRY(const http::Client client, modrinth_http_client());
        NOLT_TRY(const PackPlan plan, plan_modpack(client, request.project_id, request.version_id));
        if (plan.archive_sha != request.archive_sha) return fail(kArchiveChangedMessage);
        NOLT_TRY_VOID(check_pack_cancel());
        // The name was checked before trimming, so surrounding white space counts towards the 48
        // limit even though it is not stored.
        const instance_store::Profile profile{request.id, trim_white_space(request.name), plan.game, "Fabric",
                                              request.ram};
        const fs::path instances = game_root / "instances";
        NOLT_TRY_VOID(build_instance(instances, instances / request.id, request, plan, profile, client));
        return PackInstallResult{profile, plan.fabric_version, plan.required + plan.overrides};
    });
}

Result<std::string> download_pack_file(const http::Client& client, const PlanFile& file) {
    NOLT_TRY_VOID(check_pack_cancel());
    http::Request request;
    request.url = file.url;
    request.cancel = &pack_cancel_flag();
    request.cancelled_message = kPackCancelledMessage;
    NOLT_TRY(http::Response response, client.send(std::move(request)));
    if (!response.success()) return fail(fill_template(kCdnStatusMessage, {std::to_string(response.status())}));
    // A wrong announced length fails before the body is read. A response without one goes on, and
    // the loop below does the counting.
    if (const auto declared = response.announced_length(); declared && *declared != file.size)
        return fail(kCdnLengthMessage);
    std::string body;
    Digest sha1(DigestKind::sha1);
    Digest sha512(DigestKind::sha512);
    std::array<char, kChunkBytes> chunk;
    for (;;) {
        NOLT_TRY_VOID(check_pack_cancel());
        NOLT_TRY(const std::size_t got, response.read(chunk));
        if (got == 0) break;
        // Tested before appending, so body never grows past the planned size: with 100 planned and
        // 90 held, a piece of 20 would make 110 and is refused.
        if (body.size() + got > file.size) return fail(kFileLargerMessage);
        const std::string_view piece(chunk.data(), got);
        sha1.update(piece);
        sha512.update(piece);
        body.append(piece);
    }
    // The size test catches a body that ended early; both digests must then equal the plan's
    // lower-case hex.
    if (body.size() != file.size || sha1.finish_hex() != file.sha1 || sha512.finish_hex() != file.sha512)
        return fail(fill_template(kFileMismatchMessage, {file.path}));
    return body;
}

Result<void> write_pack_file(const fs::path& staging, std::string_view path, std::string_view bytes) {
    if (!check_pack_relative_path(path)) return fail(kPathRefusedMessage);
    fs::path target = staging;
    // Walks the path one segment at a time. For "config/a/b.json" it ensures config, then
    // config/a, and leaves the loop with target at b.json, which is not created as a folder.
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        target /= std::string(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) break;
        NOLT_TRY_VOID(ensure_plain_directory(target));
        start = slash + 1;
    }
    // A second pack file with the same target is refused here and does not overwrite the first.
    NOLT_TRY(const bool taken, check_plain_file_or_absent(target));
    if (taken) return fail(kPackTargetExistsMessage);
    return write_new_checked_file(target, bytes);
}

Result<std::string> read_open_file_capped(const platform::Fd& file, std::uint64_t cap) {
    std::string out;
    std::array<char, kChunkBytes> chunk;
    for (;;) {
        auto got = platform::read_some(file, chunk);
        if (!got) return fail(got.error().text());
        if (*got == 0) return out;
        // The cap is inclusive: exactly cap bytes are returned, and one more fails before it is
        // appended.
        if (out.size() + *got > cap) return fail(kEntryOverCapMessage);
        out.append(chunk.data(), *got);
    }
}

}  // namespace nolt::pack_install
