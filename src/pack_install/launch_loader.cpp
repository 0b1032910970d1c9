/*
 * Decides whether the shared Fabric or Quilt installation can start an instance, and collects its
 * library paths. Control runs from the receipt on disk to the instance's pack record, then to the
 * loader profile requested from the loader's metadata address, and last to the libraries that
 * profile names, which are verified on disk one by one. The receipt supplies just the game and
 * loader version here; the library list and the expected hashes come from the answers to requests.
 * The first failure ends the check, so a caller gets either the full list or one message.
 */
#include "pack_install/launch_loader.hpp"

#include "core/game_version.hpp"
#include "core/http.hpp"
#include "core/json.hpp"
#include "core/saturating.hpp"
#include "core/text.hpp"
#include "downloader/metadata.hpp"
#include "loader/installed_files.hpp"
#include "loader/loader_get.hpp"
#include "loader/loader_spec.hpp"
#include "loader/loader_status.hpp"
#include "loader/profile_rules.hpp"
#include "loader/receipt.hpp"
#include "loader/verification.hpp"

#include <cctype>
#include <system_error>

namespace nolt::pack_install {
namespace {

namespace fs = std::filesystem;

// 12 MiB, shared by the receipt, the pack record and the profile answer.
constexpr std::uint64_t kMaxDocumentBytes = 12'582'912;
// Room for 64 digits and some surrounding whitespace; a longer text could not pass read_hash_file
// anyway.
constexpr std::uint64_t kMaxHashFileBytes = 512;
// 256 MiB for all libraries of one loader together, not for a single file.
constexpr std::uint64_t kMaxLibrariesBytes = 268'435'456;
constexpr const char* kPackRecordName = "nolt-pack.json";
constexpr const char* kPackRecordUnreadable = "Nie można sprawdzić metadanych paczki.";
constexpr const char* kPackNeedsOtherFabric = "Paczka wymaga innej wersji Fabric.";
constexpr const char* kPackNeedsFabric = "Ta paczka wymaga przypisanego modloadera Fabric.";

// Per loader: "{}" is its name.
constexpr std::string_view kUnsupportedVersion = "Nieobsługiwana wersja {}.";
constexpr std::string_view kInstallFirst = "Najpierw zainstaluj {}.";
constexpr std::string_view kBadVersion = "Nieprawidłowa wersja {}.";
constexpr std::string_view kNoHash = "Brak sumy {}.";
constexpr std::string_view kRepair = "Napraw instalację {}.";
constexpr std::string_view kOverLimit = "Przekroczono limit {}.";
constexpr std::string_view kLibraryGone = "Brakuje biblioteki {}.";

// Built afresh per check: no redirects, no proxy, 30 s per request.
Result<http::Client> launch_check_client() {
    http::ClientConfig config;
    config.connect_timeout = std::chrono::milliseconds(0);
    config.total_timeout = std::chrono::seconds(30);
    config.proxy_from_environment = false;
    config.max_redirects = 0;
    return http::Client::create(std::move(config));
}

// The 64 hex digits of a published hash file, lower-cased.
Result<std::string> read_hash_file(const loader::LoaderSpec& spec, const std::string& body) {
    if (!is_valid_utf8(body)) return fail("stream did not contain valid UTF-8");
    // A view into body, so trimming moves the ends without copying. The casts to unsigned char
    // matter: the cctype functions are undefined for negative values other than EOF.
    std::string_view text = body;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // The hash must stand alone. 64 digits and a newline make 65 bytes and trim to 64, which
    // passes; a line that also carries a file name stays longer and is refused.
    if (text.size() != 64) return fail(loader::worded(spec, kNoHash));
    std::string digits;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return fail(loader::worded(spec, kNoHash));
        digits.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return digits;
}

// A Fabric instance made from a pack must run the pack's loader version; a
// Quilt instance cannot have been made from one.
Result<void> check_pack_record(const loader::LoaderSpec& spec, const fs::path& instance_folder,
                               const std::string& loader_version) {
    // symlink_status does not follow links, so a dangling link under this name counts as a record
    // that exists.
    const fs::path record = instance_folder / kPackRecordName;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(record, ec);
    // Tested before ec, because a missing file may set ec as well; the other way round, an
    // instance not made from a pack would fail here.
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return fail(kPackRecordUnreadable);
    // For Quilt the mere presence of the record decides; its content is not read.
    if (spec.which == loader::Loader::quilt) return fail(kPackNeedsFabric);
    NOLT_TRY(const std::string bytes, loader::read_loader_file(spec, record, kMaxDocumentBytes));
    NOLT_TRY(const nlohmann::json value, downloader::parse_json_value(bytes));
    const nlohmann::json* pinned = json::find_member(value, "fabricVersion");
    // Exact text comparison: "0.15.7" does not match "0.15.07", and an absent or non-string member
    // fails the same way.
    if (!pinned || !pinned->is_string() || pinned->get_ref<const std::string&>() != loader_version) {
        return fail(kPackNeedsOtherFabric);
    }
    return {};
}

// The local checks come first, so a missing receipt or a wrong pack version is reported before any
// request is made.
Result<std::vector<fs::path>> check_loader(const loader::LoaderSpec& spec, const std::string& game, const fs::path& root,
                                           const fs::path& instance_folder) {
    // The game version becomes part of the receipt path and of the profile URL, so it is checked
    // before either is built.
    if (!is_supported_game_version(game)) return fail(loader::worded(spec, kUnsupportedVersion));
    NOLT_TRY(const auto receipt_file, loader::find_loader_file(spec, root, loader::receipt_rel_path(spec, game)));
    if (!receipt_file) return fail(loader::worded(spec, kInstallFirst));
    NOLT_TRY(const std::string receipt_bytes, loader::read_loader_file(spec, *receipt_file, kMaxDocumentBytes));
    NOLT_TRY(const loader::Receipt receipt, loader::parse_loader_receipt(receipt_bytes));
    // A receipt for another game version is refused. The loader version goes into a URL and a
    // folder path below, so its form must be right first.
    if (receipt.game != game || !loader::is_loader_version(receipt.loader)) return fail(loader::worded(spec, kBadVersion));
    NOLT_TRY_VOID(check_pack_record(spec, instance_folder, receipt.loader));

    NOLT_TRY(const http::Client client, launch_check_client());
    // The flag is reached through the spec and outlives this call; without the reset, a true left
    // by earlier work would still be set for these requests.
    loader::loader_cancel_flag(spec).store(false);
    const loader::LoaderEndpoints endpoints = loader::loader_endpoints(spec);
    const std::string profile_url = endpoints.meta_base + "/" + game + "/" + receipt.loader + "/profile/json";
    NOLT_TRY(const std::string profile_bytes, loader::loader_get(spec, client, profile_url, kMaxDocumentBytes, false));
    NOLT_TRY(const nlohmann::json profile, downloader::parse_json_value(profile_bytes));
    NOLT_TRY(const auto libraries, loader::parse_loader_profile(spec, endpoints, profile, game, receipt.loader));

    const std::string folder = loader::loader_folder_rel_path(spec, game, receipt.loader);
    std::vector<fs::path> paths;
    std::uint64_t total = 0;
    for (const loader::LoaderLibrary& library : libraries) {
        std::string expected;
        // A hash in the profile saves a request; otherwise the hash file next to the library's own
        // URL is fetched.
        if (library.sha256) {
            expected = *library.sha256;
        } else {
            NOLT_TRY(const std::string body,
                     loader::loader_get(spec, client, library.source + library.path + ".sha256", kMaxHashFileBytes, false));
            NOLT_TRY(expected, read_hash_file(spec, body));
        }
        const std::string relative = folder + "/libraries/" + library.path;
        NOLT_TRY(const auto size, loader::verify_loader_file(spec, root, relative, expected, library.size));
        if (!size) return fail(loader::worded(spec, kRepair));
        // The sum stops at the largest value instead of wrapping to a small one, so the limit test
        // below cannot be passed by overflow. A total of exactly the limit is accepted.
        total = saturating_add(total, *size);
        if (total > kMaxLibrariesBytes) return fail(loader::worded(spec, kOverLimit));
        // Looked up again after verification to get the full path; a file that vanished in between
        // ends the check.
        NOLT_TRY(const auto found, loader::find_loader_file(spec, root, relative));
        if (!found) return fail(loader::worded(spec, kLibraryGone));
        paths.push_back(*found);
    }
    return paths;
}

}  // namespace

Result<std::vector<fs::path>> prepare_pack_loader(const std::string& game_version, const std::string& loader_name,
                                                  const fs::path& game_root, const fs::path& instance_folder) {
    // Names are compared exactly. Any other name, "fabric" in lower case included, succeeds with
    // no paths and no checks.
    if (loader_name == "Fabric") return check_loader(loader::fabric_spec(), game_version, game_root, instance_folder);
    if (loader_name == "Quilt") return check_loader(loader::quilt_spec(), game_version, game_root, instance_folder);
    return std::vector<fs::path>{};
}

}  // namespace nolt::pack_install
