/*
 * Takes one release from the channel to a proven file on disk, and proves it again on request.
 * stage_update fetches and checks the envelope, opens the download and hands the response to
 * download_and_stage_release, which writes, rereads and renames the package in a new folder. The
 * result then goes into a process-wide record together with its staging root. load_staged_release
 * starts from that record, so it fails until a stage has succeeded in the same process;
 * verify_staged_update adds the hash of the package itself.
 */
#include "release_update/staging.hpp"

#include "core/bounded_read.hpp"
#include "core/digest.hpp"
#include "core/guarded.hpp"
#include "core/plain_files.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "platform/random.hpp"
#include "release_update/channel.hpp"
#include "release_update/messages.hpp"

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace nolt::release_update {
namespace {

constexpr std::string_view kCannotDownload = "Nie można pobrać paczki wydania.";
constexpr std::string_view kBadPackageSize = "Nieprawidłowy rozmiar paczki.";
constexpr std::string_view kDownloadInterrupted = "Pobieranie paczki zostało przerwane.";
constexpr std::string_view kCannotCreateFolder = "Nie można utworzyć katalogu aktualizacji.";
constexpr std::string_view kCannotWritePackage = "Nie można zapisać paczki.";
constexpr std::string_view kPackageExists = "Paczka już istnieje.";
constexpr std::string_view kCannotKeepPackage = "Nie można zapisać zweryfikowanej paczki.";
constexpr std::string_view kCannotWriteManifest = "Nie można zapisać manifestu.";
constexpr std::string_view kCannotRemember = "Nie można zapamiętać pobranej paczki.";
constexpr std::string_view kCannotRecall = "Nie można odczytać pobranej paczki.";
constexpr std::string_view kNothingStaged = "Brak paczki pobranej w tej sesji.";
constexpr std::string_view kBadStagingFolder = "Nieprawidłowy katalog aktualizacji.";
constexpr std::string_view kBadPackageName = "Nieprawidłowa nazwa wydania.";
constexpr std::string_view kNoPackage = "Brak paczki.";

// Buffer size for both the network read and the disk read, so memory use does not grow with the
// package.
constexpr std::size_t kPieceBytes = 128 * 1024;
constexpr std::uint64_t kMaxStagedManifestBytes = 16'384;
// Counts tries at an unused folder name; an error from the file system ends the loop at once.
constexpr int kFolderAttempts = 3;
// The package bears this name until its size and digest have been proven from the disk, so the
// final name never stands on a half-written download.
constexpr const char* kPartName = "archive.part";
constexpr const char* kManifestName = "release.json";

// The release staged in this session.
struct StagedRecord {
    // Empty until a stage succeeds; a later success replaces the pair. The root is kept so
    // load_staged_release can test that the folder still lies directly below it.
    std::optional<std::pair<std::filesystem::path, StagedUpdate>> value;  // staging root, staged values
};

Guarded<StagedRecord>& staged_record() { return process_wide<StagedRecord>(); }

// Gives two lower-case digits for each random byte, high half first: 0xA7 becomes "a7", and 12
// bytes make 24 digits.
std::string random_hex(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::vector<unsigned char> raw(bytes);
    platform::fill_random(raw);
    std::string out;
    for (const unsigned char b : raw) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Empties and removes a staging folder that did not complete.
class FolderCleanup {
public:
    FolderCleanup(std::filesystem::path folder, std::string package) : folder_(std::move(folder)), package_(std::move(package)) {}
    FolderCleanup(const FolderCleanup&) = delete;
    FolderCleanup& operator=(const FolderCleanup&) = delete;
    // Runs on every early return of download_and_stage_release while armed. It tries all three
    // names because the failure may have come before or after the rename, and the files must go
    // first for the folder to be empty.
    ~FolderCleanup() {
        if (!armed_) return;
        for (const std::string& name : {std::string(kPartName), package_, std::string(kManifestName)}) {
            platform::remove_file_quietly(folder_ / name);
        }
        platform::remove_empty_folder_quietly(folder_);
    }
    // Call this only once no later step can fail, since from then on the folder stays on disk.
    void disarm() { armed_ = false; }

private:
    std::filesystem::path folder_;
    std::string package_;
    bool armed_ = true;
};

// Names look like NOLT-1.2.0- followed by 24 hex digits. A result of false from make_directory
// leads to a fresh random name, so a folder is used only when this call made it.
Result<std::filesystem::path> create_staging_folder(const std::filesystem::path& root, const std::string& version) {
    auto root_fd = platform::open_directory(nullptr, root);
    if (!root_fd) return fail(std::string(kCannotCreateFolder));
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        const std::string name = "NOLT-" + version + "-" + random_hex(12);
        auto made = platform::make_directory(&*root_fd, name);
        if (!made) return fail(std::string(kCannotCreateFolder));
        if (*made) return root / name;
    }
    return fail(std::string(kCannotCreateFolder));
}

// Writes the answer body into `part`, hashing it as it goes.
Result<void> receive_package(http::Response& response, const platform::Fd& part, const Manifest& manifest) {
    // The digest covers the same bytes that are written, in the same order, so no second pass over
    // the network data is needed.
    Digest digest(DigestKind::sha256);
    std::vector<char> piece(kPieceBytes);
    std::uint64_t total = 0;
    for (;;) {
        auto n = response.read(piece);
        if (!n) return fail(std::string(kDownloadInterrupted));
        if (*n == 0) break;
        // The test subtracts because the sum itself could wrap: with total at max - 10 and a piece
        // of 20, max - 10 is greater than max - 20 and the body is refused.
        if (total > std::numeric_limits<std::uint64_t>::max() - *n) return fail(std::string(kBadPackageSize));
        total += *n;
        // Checked before the write, so the file never grows past the manifest's size. For a
        // manifest of 300,000 bytes and full pieces of 131,072, the third piece brings the total
        // to 393,216 and is not written.
        if (total > manifest.bytes) return fail(std::string(kPackageSizeMismatch));
        const std::span<const char> bytes(piece.data(), *n);
        if (!platform::write_all(part, bytes)) return fail(std::string(kCannotWritePackage));
        digest.update(std::string_view(bytes.data(), bytes.size()));
    }
    // A body that ends early passes the loop and is caught here by its total.
    if (total != manifest.bytes || digest.finish_hex() != manifest.sha256) return fail(std::string(kPackageDigestMismatch));
    return {};
}

Result<void> write_staged_manifest(const std::filesystem::path& path, const Envelope& envelope) {
    auto file = platform::create_new_file(path);
    if (!file) return fail(std::string(kCannotWriteManifest));
    NOLT_TRY(const std::string bytes, write_release_envelope(envelope));
    // A close can still report a failed write, so its result counts as much as those of the write
    // and the flush.
    if (!platform::write_all(*file, bytes) || !platform::flush_to_disk(*file) || !file->close()) {
        return fail(std::string(kCannotWriteManifest));
    }
    return {};
}

// Turns the "valid but not newer" answer of verify_release into an error, while other failures
// pass through unchanged. The clock is read on each call, so two calls with the same envelope can
// end differently.
Result<void> require_newer(const Envelope& envelope, std::string_view key) {
    NOLT_TRY(const std::uint64_t now, unix_time_now());
    NOLT_TRY(const bool newer, verify_release(envelope, key, current_release_version, now));
    if (!newer) return fail(std::string(kNoNewerRelease));
    return {};
}

}  // namespace

nlohmann::ordered_json staged_update_to_json(const StagedUpdate& staged) {
    return {{"version", staged.version},
            {"bytes", staged.bytes},
            {"sha256", staged.sha256},
            {"folder", path_text(staged.folder)},
            {"archive", staged.archive}};
}

Result<StagedUpdate> stage_update(const std::filesystem::path& staging_root, std::string_view version,
                                  std::string_view sha256) {
    // Held until the function returns, the whole download included; verify_staged_update takes the
    // same flag.
    NOLT_TRY(const UpdateInProgress flag, UpdateInProgress::take());
    // Both arguments are checked before any network request is made.
    NOLT_TRY_VOID(parse_release_version(version));
    if (!is_lower_hex(sha256, kSha256HexDigits)) return fail(std::string(kBadManifest));

    NOLT_TRY(const ReleaseChannel channel, trusted_release_channel());
    NOLT_TRY(const http::Client client, release_channel_client());
    NOLT_TRY(const Envelope envelope, fetch_release_manifest(client, channel));
    NOLT_TRY_VOID(require_newer(envelope, channel.key));
    const Manifest& manifest = envelope.manifest;
    // Binds the stage to what the user saw in the check.
    if (manifest.version != version || manifest.sha256 != sha256) return fail(std::string(kManifestChanged));

    NOLT_TRY(const std::string url, release_file_url(channel.url, package_file_name(manifest)));
    auto response = client.get(url);
    if (!response || !response->success()) return fail(std::string(kCannotDownload));
    // The announced length is only an early way out. When the server gives none, the count in
    // receive_package still decides.
    if (const auto length = response->announced_length(); length && *length != manifest.bytes) {
        return fail(std::string(kPackageSizeMismatch));
    }
    NOLT_TRY(StagedUpdate staged, download_and_stage_release(staging_root, envelope, *response, channel.key));

    // Reached only after the package and manifest are in place, so a failed download leaves an
    // earlier record as it was.
    auto record = staged_record().lock(kCannotRemember);
    if (!record) return fail(std::string(kCannotRemember));
    (*record)->value.emplace(staging_root, staged);
    return staged;
}

// Expects a response whose status the caller has already checked. The steps run from least to most
// proven: write under the part name, reread, verify the envelope again, rename, then store the
// envelope.
Result<StagedUpdate> download_and_stage_release(const std::filesystem::path& staging_root, const Envelope& envelope,
                                                http::Response& response, std::string_view key) {
    const Manifest& manifest = envelope.manifest;
    // Comes first because the manifest's version and file name become parts of paths below.
    NOLT_TRY_VOID(check_release_manifest(manifest));
    NOLT_TRY_VOID(ensure_plain_directory(staging_root));
    NOLT_TRY(const std::filesystem::path folder, create_staging_folder(staging_root, manifest.version));
    const std::string package = package_file_name(manifest);
    // Declared before the file handle, so on an early return the handle is destroyed first and the
    // files are removed after it.
    FolderCleanup cleanup(folder, package);

    const std::filesystem::path part_path = folder / kPartName;
    auto part = platform::create_new_file(part_path);
    if (!part) return fail(std::string(kCannotWritePackage));
    NOLT_TRY_VOID(receive_package(response, *part, manifest));
    // The package is the installer this system starts: only its owner may run it.
    if (!platform::make_owner_executable(*part) || !platform::flush_to_disk(*part) || !part->close()) {
        return fail(std::string(kCannotWritePackage));
    }
    // Opens the file anew by its path after the flush and close, so this proves what was stored
    // and not just what was received.
    NOLT_TRY_VOID(check_staged_package(part_path, manifest));
    // A manifest that expired during the download fails here.
    NOLT_TRY_VOID(require_newer(envelope, key));

    const std::filesystem::path package_path = folder / package;
    NOLT_TRY(const bool exists, check_plain_file_or_absent(package_path));
    if (exists) return fail(std::string(kPackageExists));
    // The check above gives the clear message for a taken name; the rename also refuses to
    // replace, which covers a file that appears between the two steps.
    if (auto moved = platform::rename_no_replace(part_path, package_path); !moved) {
        return fail(std::string(moved.error().kind == platform::FsError::Kind::exists ? kPackageExists : kCannotKeepPackage));
    }
    NOLT_TRY_VOID(write_staged_manifest(folder / kManifestName, envelope));
    cleanup.disarm();
    return StagedUpdate{manifest.version, manifest.bytes, manifest.sha256, folder, package};
}

// The file must stand at its start for the whole package to be proven. The sink receives bytes
// before the digest is known, so whatever it builds counts only once this function returns
// success.
Result<void> check_package_stream(const platform::Fd& file, const Manifest& manifest, const PieceSink& sink) {
    Digest digest(DigestKind::sha256);
    std::vector<char> piece(kPieceBytes);
    std::uint64_t total = 0;
    for (;;) {
        auto n = platform::read_some(file, piece);
        if (!n) return fail(std::string(kCannotReadPackage));
        if (*n == 0) break;
        total += *n;
        if (total > manifest.bytes) return fail(std::string(kPackageSizeMismatch));
        const std::span<const char> bytes(piece.data(), *n);
        if (sink) NOLT_TRY_VOID(sink(bytes));
        digest.update(std::string_view(bytes.data(), bytes.size()));
    }
    // The size is compared first; a file that is too short fails without a look at the digest.
    if (total != manifest.bytes || digest.finish_hex() != manifest.sha256) return fail(std::string(kPackageDigestMismatch));
    return {};
}

Result<void> check_staged_package(const std::filesystem::path& path, const Manifest& manifest) {
    NOLT_TRY(const bool exists, check_plain_file_or_absent(path));
    if (!exists) return fail(std::string(kPackageSizeMismatch));
    // Size and content come from the one opened file (links are never followed).
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(std::string(file.error().kind == platform::FsError::Kind::system ? kCannotReadPackage : kNoPackage));
    auto size = platform::file_size(*file);
    if (!size) return fail(std::string(kNoPackage));
    // A wrong size is refused before the costly hash. The stream check still counts the bytes, as
    // the file could change length while it is read.
    if (*size != manifest.bytes) return fail(std::string(kPackageSizeMismatch));
    return check_package_stream(*file, manifest);
}

// Does not hash the package, so callers needing that proof must run check_staged_package or
// check_package_stream. It does not take the update flag either, which lets verify_staged_update
// call it while holding one.
Result<StagedRelease> load_staged_release() {
    NOLT_TRY(const ReleaseChannel channel, trusted_release_channel());
    // Works on a snapshot, so the record's lock is not held during the disk reads and signature
    // check.
    NOLT_TRY(const StagedRecord record, staged_record().snapshot(kCannotRecall));
    if (!record.value) return fail(std::string(kNothingStaged));
    const auto& [root, staged] = *record.value;

    const std::filesystem::path folder_name = staged.folder.filename();
    const std::string name = folder_name.string();
    // Compares the parent with the root component by component: for root /data/r, the folder
    // /data/r/NOLT-x passes and /data/r/a/NOLT-x does not.
    const bool direct_child = !name.empty() && staged.folder.has_parent_path() &&
                              std::ranges::equal(staged.folder.parent_path(), root) && is_valid_utf8(name);
    if (!direct_child) return fail(std::string(kBadStagingFolder));

    NOLT_TRY(const std::filesystem::path manifest_path, resolve_safe_relative_path(root, name + "/" + kManifestName));
    NOLT_TRY(const std::string bytes, read_capped_file(manifest_path, kMaxStagedManifestBytes));
    auto envelope = decode_release_envelope(bytes);
    if (!envelope) return fail(std::string(kBadManifest));
    NOLT_TRY_VOID(require_installer_release(*envelope));
    NOLT_TRY(const std::uint64_t now, unix_time_now());
    NOLT_TRY(const bool newer, verify_release(*envelope, channel.key, current_release_version, now));
    const Manifest& m = envelope->manifest;
    // A valid signature is not enough: the file on disk could hold another properly signed
    // release, so version, digest and size must match what this session recorded.
    if (!newer || m.version != staged.version || m.sha256 != staged.sha256 || m.bytes != staged.bytes) {
        return fail(std::string(kManifestChanged));
    }
    if (package_file_name(m) != staged.archive) return fail(std::string(kBadPackageName));
    NOLT_TRY(std::filesystem::path package, resolve_safe_relative_path(root, name + "/" + staged.archive));
    // The envelope is moved last; the reference m points into it and must not be used afterwards.
    return StagedRelease{staged, std::move(package), std::move(*envelope)};
}

Result<StagedUpdate> verify_staged_update() {
    NOLT_TRY(const UpdateInProgress flag, UpdateInProgress::take());
    NOLT_TRY(const StagedRelease release, load_staged_release());
    NOLT_TRY_VOID(check_staged_package(release.package, release.envelope.manifest));
    return release.staged;
}

#ifdef NOLT_TEST_HOOKS
void forget_staged_update_for_tests() {
    // The poison mark is cleared first, as the lock below would otherwise fail and the record
    // would stay filled.
    staged_record().set_poisoned_for_tests(false);
    if (auto record = staged_record().lock("")) (*record)->value.reset();
}

void poison_staged_update_for_tests(bool poisoned) { staged_record().set_poisoned_for_tests(poisoned); }
#endif

}  // namespace nolt::release_update
