/*
 * Checks an installed loader from the receipt down. The receipt names the loader version and the
 * profile's digest, the profile gives the library plan, and the plan is compared with the
 * receipt's artifacts before each jar is checked on disk. A missing receipt or profile is a normal
 * "not installed" answer, contradictory records are errors, and jars that do not verify only lower
 * the verified count.
 */
#include "loader/verification.hpp"

#include "core/digest.hpp"
#include "core/game_version.hpp"
#include "core/json.hpp"
#include "loader/installed_files.hpp"
#include "loader/messages.hpp"
#include "loader/profile_rules.hpp"
#include "loader/receipt.hpp"
#include "loader/sha256.hpp"

namespace nolt::loader {
namespace {

// An artifact of the receipt must say what the profile's library says.
bool artifact_matches(const Artifact& artifact, const LoaderLibrary& library) {
    // The digest comparison is exact, and the profile's digest is already in lower case. Where the
    // profile gives no digest or size, only the form and range of the receipt's value are checked.
    return artifact.rel == library.path && is_sha256_hex(artifact.sha256) && artifact.bytes >= 1 &&
           artifact.bytes <= kMaxJarBytes && (!library.sha256 || *library.sha256 == artifact.sha256) &&
           (!library.size || *library.size == artifact.bytes);
}

// A successful answer with both counts at 0, not an error. The loader stays empty when there was
// no receipt to name it.
LoaderInspection not_installed(const LoaderSpec& spec, std::string_view game, std::string_view loader = {}) {
    return {std::string(game), std::string(loader), 0, 0, false, worded(spec, text::kNotInstalled)};
}

}  // namespace

std::string receipt_rel_path(const LoaderSpec& spec, std::string_view game) {
    return std::string(spec.folder) + "/" + std::string(game) + "/receipt.json";
}

std::string loader_folder_rel_path(const LoaderSpec& spec, std::string_view game, std::string_view loader) {
    return std::string(spec.folder) + "/" + std::string(game) + "/" + std::string(loader);
}

Result<LoaderInspection> verify_loader_install(const LoaderSpec& spec, const std::filesystem::path& root,
                                               std::string_view game) {
    // Checked first because the game version becomes part of the paths below.
    if (!is_supported_game_version(game)) return fail(kUnsupportedGameVersionMessage);
    NOLT_TRY(auto receipt_file, find_loader_file(spec, root, receipt_rel_path(spec, game)));
    if (!receipt_file) return not_installed(spec, game);
    NOLT_TRY(const std::string receipt_bytes, read_loader_file(spec, *receipt_file, kMaxStoredDocumentBytes));
    NOLT_TRY(const Receipt receipt, parse_loader_receipt(receipt_bytes));
    // The loader version must pass its rule before it is used as a folder name.
    if (receipt.game != game || !is_loader_version(receipt.loader) || !is_sha256_hex(receipt.profile_sha256)) {
        return fail(worded(spec, text::kBadReceipt));
    }

    const std::string folder = loader_folder_rel_path(spec, game, receipt.loader);
    NOLT_TRY(auto profile_file, find_loader_file(spec, root, folder + "/profile.json"));
    if (!profile_file) return not_installed(spec, game, receipt.loader);
    NOLT_TRY(const std::string profile_bytes, read_loader_file(spec, *profile_file, kMaxStoredDocumentBytes));
    // The digest covers the stored bytes, so it is compared before they are parsed; even a change
    // of white space is a mismatch.
    if (sha256_hex(profile_bytes) != receipt.profile_sha256) return fail(worded(spec, text::kProfileMismatch));
    NOLT_TRY(const nlohmann::json profile, json::parse(profile_bytes));
    NOLT_TRY(const auto libraries, parse_loader_profile(spec, loader_endpoints(spec), profile, game, receipt.loader));
    // Equal sizes let the loop below use one index for both lists.
    if (libraries.size() != receipt.artifacts.size()) return fail(worded(spec, text::kIncompleteReceipt));

    LoaderInspection inspection{std::string(game), receipt.loader, libraries.size(), 0, false, {}};
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const Artifact& artifact = receipt.artifacts[i];
        // Entries are paired by position, so the same libraries in another order do not match. The
        // check also ties artifact.rel to the profile's path before it is used in a file path.
        if (!artifact_matches(artifact, libraries[i])) return fail(std::string(text::kBadLibraryRecord));
        NOLT_TRY(auto valid, verify_loader_file(spec, root, folder + "/libraries/" + artifact.rel, artifact.sha256,
                                                artifact.bytes));
        // The loop goes on after a jar that does not verify, so the count is complete: 11 valid
        // jars of 12 give verified 11, ready false and the repair message.
        if (valid) ++inspection.verified;
    }
    inspection.ready = inspection.verified == inspection.expected;
    inspection.message = worded(spec, inspection.ready ? text::kVerified : text::kNeedsRepair);
    return inspection;
}

nlohmann::ordered_json loader_inspection_json(const LoaderInspection& inspection) {
    nlohmann::ordered_json out;
    out["game"] = inspection.game;
    out["loader"] = inspection.loader;
    out["expected"] = inspection.expected;
    out["verified"] = inspection.verified;
    out["ready"] = inspection.ready;
    out["message"] = inspection.message;
    return out;
}

}  // namespace nolt::loader
