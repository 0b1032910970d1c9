#include "game_launch/game_files.hpp"

#include "core/digest.hpp"
#include "core/file_verify.hpp"
#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "downloader/flags.hpp"
#include "downloader/metadata.hpp"
#include "downloader/plan.hpp"
#include "game_launch/java_check.hpp"
#include "java_runtime/java_folders.hpp"
#include "platform/file_system.hpp"

#include <array>

namespace nolt::game_launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCheckedVersionsOnly = "Kontrola plików jest dostępna dla stabilnych wersji 1.20.x i 1.21.x.";
constexpr const char* kGameFilesBusy = "Poczekaj na zakończenie aktualnego pobierania lub sprawdzania gry.";
constexpr const char* kNoLocalDocument = "Brakuje lokalnych metadanych wersji. Najpierw użyj zakładki Pobieranie.";
constexpr const char* kBadMojangManifest = "Nieprawidłowy manifest Mojang.";
constexpr const char* kVersionNotInCatalog = "Nie znaleziono wersji w katalogu Mojang.";
constexpr const char* kBadAssetIndex = "Nieprawidłowy indeks zasobów.";
constexpr const char* kMissingMetadata = "Brakuje {}. Otwórz Pobieranie i przygotuj tę wersję.";
constexpr const char* kBadMetadataSize = "Nieprawidłowy rozmiar {}. Użyj instalatora.";
constexpr const char* kMetadataMismatch = "Niezgodne metadane {}. Otwórz Pobieranie i napraw pliki.";
constexpr const char* kNoJavaMetadata = "Brak metadanych wymaganej Javy.";
constexpr std::uint64_t kMaxLocalMetadataBytes = 8'388'608;

// The game-files busy flag, cleared (release) however the check leaves.
struct GameFilesFlagRelease {
    ~GameFilesFlagRelease() { downloader::vanilla_running_flag().store(false, std::memory_order_release); }
};

void note_issue(GameCheck& check, std::string issue) {
    if (check.issues.size() < kMaxCheckIssues) check.issues.push_back(std::move(issue));
}

template <class T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::optional<std::uint64_t> document_java_major(const nlohmann::json& document) {
    const auto* java = json::find_member(document, "javaVersion");
    const auto* major = java ? json::find_member(*java, "majorVersion") : nullptr;
    if (!major || !major->is_number_integer()) return std::nullopt;
    if (major->is_number_unsigned()) return major->get<std::uint64_t>();
    const auto value = major->get<std::int64_t>();
    return value < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(value));
}

bool GameCheck::ready_to_launch() const {
    return expected > 0 && verified == expected && missing == 0 && invalid == 0 && java_major &&
           (*java_major == 17 || *java_major == 21);
}

Result<std::string> read_verified_local_metadata(const fs::path& game_root, const std::string& relative,
                                                 std::string_view sha1, std::optional<std::uint64_t> size) {
    NOLT_TRY(const fs::path path, resolve_safe_relative_path(game_root, relative));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return fail(fill_template(kMissingMetadata, {relative}));
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(file.error().text());
    auto length = platform::file_size(*file);
    if (!length) return fail(length.error().text());
    if (*length > kMaxLocalMetadataBytes || (size && *length != *size)) {
        return fail(fill_template(kBadMetadataSize, {relative}));
    }
    std::string bytes;
    std::array<char, 64 * 1024> piece{};
    for (;;) {
        auto n = platform::read_some(*file, piece);
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        bytes.append(piece.data(), *n);
        if (bytes.size() > kMaxLocalMetadataBytes) break;  // never more than the cap and one byte
    }
    if (bytes.size() != *length || sha1_hex(bytes) != sha1) return fail(fill_template(kMetadataMismatch, {relative}));
    return bytes;
}

Result<GameCheck> verify_planned_game_files(const fs::path& game_root, const std::string& version,
                                            const nlohmann::json& document, const nlohmann::json& asset_index,
                                            const platform::TargetSystem& target) {
    NOLT_TRY(const auto plan, downloader::build_vanilla_plan(version, document, asset_index, target));
    const std::atomic<bool>& cancel = downloader::vanilla_cancel_flag();
    GameCheck check;
    check.version = version;
    check.expected = plan.size();
    check.java_major = document_java_major(document);
    for (const DownloadTask& task : plan) {
        if (cancel.load()) return fail(kDownloadCancelledMessage);
        NOLT_TRY(const fs::path path, resolve_safe_relative_path(game_root, task.path));
        const auto present = check_plain_file_or_absent(path);
        if (!present) {
            ++check.invalid;
            note_issue(check, task.path + ": " + present.error());
            continue;
        }
        if (!*present) {
            ++check.missing;
            note_issue(check, "Brak: " + task.path);
            continue;
        }
        const auto same = verify_existing_file(path, task, cancel);
        if (!same) {
            if (cancel.load()) return fail(kDownloadCancelledMessage);
            ++check.invalid;
            note_issue(check, task.path + ": " + same.error());
        } else if (!*same) {
            ++check.invalid;
            note_issue(check, "Niezgodny plik: " + task.path);
        } else {
            ++check.verified;
            check.bytes_verified += task.size;
        }
    }
    if (cancel.load()) return fail(kDownloadCancelledMessage);
    return check;
}

Result<LocalVersionFiles> check_local_version_files(const fs::path& game_root, const std::string& version,
                                                    const platform::TargetSystem& target) {
    if (!is_supported_game_version(version)) return fail(kCheckedVersionsOnly);
    if (downloader::vanilla_running_flag().exchange(true, std::memory_order_acquire)) return fail(kGameFilesBusy);
    const GameFilesFlagRelease release;
    downloader::vanilla_cancel_flag().store(false);

    const std::string document_path = "versions/" + version + "/" + version + ".json";
    NOLT_TRY(const fs::path document_file, resolve_safe_relative_path(game_root, document_path));
    NOLT_TRY(const bool document_present, check_plain_file_or_absent(document_file));
    if (!document_present) return fail(kNoLocalDocument);

    NOLT_TRY(const http::Client client, downloader::build_download_client());
    NOLT_TRY(const std::string manifest_bytes,
             downloader::fetch_metadata_capped(client, downloader::Endpoints::from_settings().manifest()));
    NOLT_TRY(const nlohmann::json manifest, downloader::parse_json_value(manifest_bytes));
    const nlohmann::json* versions = json::find_member(manifest, "versions");
    if (!versions || !versions->is_array()) return fail(kBadMojangManifest);
    const auto entry = downloader::find_release_entry(manifest, version);
    if (!entry) return fail(kVersionNotInCatalog);

    NOLT_TRY(const std::string document_sha1, downloader::read_sha1_field(*entry, "sha1"));
    NOLT_TRY(const std::string document_bytes,
             read_verified_local_metadata(game_root, document_path, document_sha1, std::nullopt));
    NOLT_TRY(nlohmann::json document, downloader::parse_json_value(document_bytes));

    const nlohmann::json* found_index = json::find_member(document, "assetIndex");
    const nlohmann::json index_entry = found_index ? *found_index : nlohmann::json(nullptr);
    NOLT_TRY(const std::string index_id, downloader::read_text_field(index_entry, "id"));
    if (!is_safe_path_segment(index_id)) return fail(kBadAssetIndex);
    NOLT_TRY(const std::string index_sha1, downloader::read_sha1_field(index_entry, "sha1"));
    NOLT_TRY(const std::uint64_t index_size, downloader::read_size_field(index_entry));
    NOLT_TRY(const std::string index_bytes,
             read_verified_local_metadata(game_root, "assets/indexes/" + index_id + ".json", index_sha1, index_size));
    NOLT_TRY(const nlohmann::json index, downloader::parse_json_value(index_bytes));

    NOLT_TRY(GameCheck check, verify_planned_game_files(game_root, version, document, index, target));
    return LocalVersionFiles{std::move(check), std::move(document)};
}

nlohmann::ordered_json game_check_json(const GameCheck& check) {
    return nlohmann::ordered_json{{"version", check.version},
                                  {"expected", check.expected},
                                  {"verified", check.verified},
                                  {"missing", check.missing},
                                  {"invalid", check.invalid},
                                  {"bytesVerified", check.bytes_verified},
                                  {"javaMajor", or_null(check.java_major)},
                                  {"issues", check.issues}};
}

Preflight run_preflight(const fs::path& game_root, const fs::path& java_base, const std::string& version,
                        const platform::TargetSystem& target) {
    Preflight out;
    auto files = check_local_version_files(game_root, version, target);
    if (!files) {
        out.game_error = files.error();
        out.java_error = kNoJavaMetadata;
        return out;
    }
    out.game = files->check;
    if (!out.game->java_major) {
        out.java_error = kNoJavaMetadata;
        return out;
    }
    auto java_dir = java_runtime::java_dir_for_major(java_base, std::to_string(*out.game->java_major));
    if (!java_dir) {
        out.java_error = java_dir.error();
        return out;
    }
    auto java = check_managed_java(*java_dir, target);
    if (java) {
        out.java_version = java->version;
    } else {
        out.java_error = java.error();
    }
    return out;
}

nlohmann::ordered_json preflight_json(const Preflight& preflight) {
    return nlohmann::ordered_json{
        {"game", preflight.game ? game_check_json(*preflight.game) : nlohmann::ordered_json(nullptr)},
        {"gameError", or_null(preflight.game_error)},
        {"javaVersion", or_null(preflight.java_version)},
        {"javaError", or_null(preflight.java_error)}};
}

}  // namespace nolt::game_launch
