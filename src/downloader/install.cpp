/*
 * Installs one game version on the calling thread and reports through the shared vanilla status.
 * It fetches the release manifest, the version document and the asset index in turn, checking the
 * last two against the hash given by the document before. The download plan is built from them,
 * both documents are stored under the game root, and the workers then fetch the files. Whoever
 * calls run_vanilla_install must already have taken the running flag, which is released as the
 * very last step.
 */
#include "downloader/install.hpp"

#include "core/atomic_write.hpp"
#include "core/file_verify.hpp"
#include "core/guarded.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/temp_sibling.hpp"
#include "downloader/flags.hpp"
#include "downloader/install_status.hpp"
#include "downloader/metadata.hpp"
#include "downloader/plan.hpp"
#include "downloader/workers.hpp"
#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace nolt::downloader {
namespace {

constexpr const char* kRejectedMetadataUrl = "Odrzucono adres metadanych.";
constexpr const char* kBadIndexId = "Nieprawidłowy identyfikator indeksu.";
constexpr const char* kRejectedIndexUrl = "Odrzucono adres indeksu.";
constexpr const char* kRunningMessage = "Pobieranie i sprawdzanie plików…";
constexpr const char* kDoneMessage =
    "Wszystkie pliki gry pobrano lub zweryfikowano. Javę przygotujesz w zakładce Java. Logowanie nie jest jeszcze "
    "dostępne.";
constexpr const char* kCancelledMessage = "Anulowano. Poprawne pliki zostają na dysku.";

const nlohmann::json& member_or_null(const nlohmann::json& value, std::string_view key) {
    // Allocated once and never freed, so the returned reference stays valid even while static
    // objects are destroyed at exit.
    static const nlohmann::json* null = new nlohmann::json(nullptr);
    const nlohmann::json* member = json::find_member(value, key);
    return member ? *member : *null;
}

// Both forms of each document are kept: the plan is built from the parsed one, and the received
// bytes are what goes to disk, so the stored file still matches its published hash.
struct Metadata {
    std::string document_bytes;
    nlohmann::json document;
    std::string index_id;
    std::string index_bytes;
    AssetIndex index;
};

struct DocumentAddress {
    std::string sha1;
    std::string url;
};

// The release's version document as the manifest lists it; the manifest is
// let go before the document is fetched.
Result<DocumentAddress> find_document(const http::Client& client, const Endpoints& endpoints,
                                      const std::string& version) {
    NOLT_TRY(std::string manifest_bytes, fetch_metadata_capped(client, endpoints.manifest()));
    NOLT_TRY(nlohmann::json manifest, parse_json_value(manifest_bytes));
    NOLT_TRY(nlohmann::json entry, find_release_entry(manifest, version));
    NOLT_TRY(std::string doc_sha1, read_sha1_field(entry, "sha1"));
    // The address is built from the hash and the version, and the listed one must equal it
    // exactly. A manifest entry therefore cannot send the download to another place.
    std::string doc_url = endpoints.package(doc_sha1, version);
    NOLT_TRY(std::string listed_url, read_text_field(entry, "url"));
    if (listed_url != doc_url) return fail(kRejectedMetadataUrl);
    return DocumentAddress{std::move(doc_sha1), std::move(doc_url)};
}

Result<Metadata> fetch_metadata(const http::Client& client, const Endpoints& endpoints, const std::string& version) {
    NOLT_TRY(const DocumentAddress doc, find_document(client, endpoints, version));
    Metadata m;
    // No expected size is passed for this document, so it is checked by its hash; the index below
    // has both.
    NOLT_TRY(m.document_bytes, fetch_verified_metadata(client, doc.url, doc.sha1, std::nullopt));
    NOLT_TRY(m.document, parse_json_value(m.document_bytes));

    const nlohmann::json& descriptor = member_or_null(m.document, "assetIndex");
    NOLT_TRY(m.index_id, read_text_field(descriptor, "id"));
    // The id becomes part of an address and of a file name in store_metadata, so it must be a
    // single path segment that cannot lead out of the folder.
    if (!is_safe_path_segment(m.index_id)) return fail(kBadIndexId);
    NOLT_TRY(std::string index_sha1, read_sha1_field(descriptor, "sha1"));
    const std::string index_url = endpoints.package(index_sha1, m.index_id);
    NOLT_TRY(std::string listed_index_url, read_text_field(descriptor, "url"));
    if (listed_index_url != index_url) return fail(kRejectedIndexUrl);
    NOLT_TRY(std::uint64_t index_size, read_size_field(descriptor));
    NOLT_TRY(m.index_bytes, fetch_verified_metadata(client, index_url, index_sha1, index_size));
    NOLT_TRY(m.index, read_asset_index(m.index_bytes));
    return m;
}

// Whether the plain file at `path` holds exactly `bytes`, compared piece by
// piece so no second copy is held.
bool holds_exactly(const std::filesystem::path& path, std::string_view bytes) {
    // A failure at any step answers false, which only costs a rewrite of the file.
    auto present = check_plain_file_or_absent(path);
    if (!present || !*present) return false;
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return false;
    // A different size settles the question without reading the content.
    if (auto size = platform::file_size(*file); !size || *size != bytes.size()) return false;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        auto n = platform::read_some(*file, chunk);
        // The file may have grown since its size was read. This bound keeps memcmp from running
        // past the end of `bytes`.
        if (!n || *n > bytes.size()) return false;
        // End of file is a match only if every expected byte was consumed. With full reads,
        // 150,000 bytes are compared as 65,536, 65,536 and 18,928, and the next read returns 0.
        if (*n == 0) return bytes.empty();
        if (std::memcmp(chunk.data(), bytes.data(), *n) != 0) return false;
        bytes.remove_prefix(*n);
    }
}

// A stored document that already holds exactly these bytes was written (and
// flushed) by an earlier run: it is kept as it is rather than written again.
Result<void> store_document(const std::filesystem::path& target, const std::string& bytes) {
    if (holds_exactly(target, bytes)) return {};
    return write_file_atomically(target, bytes);
}

Result<void> store_metadata(const std::filesystem::path& game_root, const std::string& version, const Metadata& m) {
    // Version 1.21.1 gives versions/1.21.1/1.21.1.json below the game root.
    NOLT_TRY(std::filesystem::path doc_target,
             join_safe_relative_path(game_root, "versions/" + version + "/" + version + ".json"));
    NOLT_TRY_VOID(store_document(doc_target, m.document_bytes));
    NOLT_TRY(std::filesystem::path index_target, join_safe_relative_path(game_root, "assets/indexes/" + m.index_id + ".json"));
    return store_document(index_target, m.index_bytes);
}

// Temporary files that a killed earlier run left beside the stored metadata,
// while those folders lie inside the game root. The workers tidy the folders
// of the game files as each is first used.
void remove_abandoned_temporaries(const std::filesystem::path& game_root, const std::string& version) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(game_root, ec);
    if (ec) return;
    for (const std::string& folder : {"versions/" + version, std::string("assets/indexes")}) {
        const std::filesystem::path real = std::filesystem::canonical(root / folder, ec);
        // Both paths are resolved through symbolic links first. If versions/1.21.1 is a link to a
        // folder elsewhere, its real path relative to the root differs from the expected one and
        // nothing in it is deleted. A folder that does not exist yet is skipped as well.
        if (ec || real.lexically_relative(root) != std::filesystem::path(folder).lexically_normal()) continue;
        remove_abandoned_temp_files(real);
    }
}

// The metadata steps, ending with the plan; the documents themselves are let
// go before the files are fetched.
Result<std::vector<DownloadTask>> prepare(const http::Client& client, const std::filesystem::path& game_root,
                                          const std::string& version) {
    NOLT_TRY(Metadata metadata, fetch_metadata(client, Endpoints::from_settings(), version));
    // Built before anything is written, so metadata that gives no valid plan leaves the disk
    // unchanged.
    NOLT_TRY(std::vector<DownloadTask> plan,
             build_vanilla_plan(version, metadata.document, metadata.index, platform::game_target_system()));
    remove_abandoned_temporaries(game_root, version);
    NOLT_TRY_VOID(store_metadata(game_root, version, metadata));
    return plan;
}

Result<void> install(const std::filesystem::path& game_root, const std::string& version) {
    // The run below keeps only a pointer to this client, so it has to live until the workers are
    // finished.
    NOLT_TRY(http::Client client, build_download_client());
    NOLT_TRY(std::vector<DownloadTask> plan, prepare(client, game_root, version));
    // The metadata documents are gone: their memory goes back before the
    // workers make their own.
    platform::release_free_heap();

    std::uint64_t total_bytes = 0;
    for (const DownloadTask& task : plan) total_bytes += task.size;
    // The totals become known only with the plan. If the status cannot be locked, they are left
    // out and the installation goes on.
    if (auto state = vanilla_state().lock("")) {
        InstallStatus& s = (*state)->status;
        s.state = "running";
        s.message = kRunningMessage;
        s.files_total = plan.size();
        s.bytes_total = total_bytes;
    }

    DownloadRun run;
    // The plan is empty after this move; its size and total were taken above.
    run.tasks = std::move(plan);
    run.client = &client;
    run.game_root = game_root;
    run_download_workers(run);

    // Tested before the first error, so that a stopped run is reported as cancelled and not by
    // whatever failure the stop caused in a worker.
    if (vanilla_cancel_flag().load()) return fail(kDownloadCancelledMessage);
    auto first = run.first_error.lock("");
    // Without access to the error slot success cannot be confirmed, so this counts as a failure.
    if (!first) return fail(kPoisonedLockMessage);
    if (**first) return fail(***first);
    return {};
}

void finish(const Result<void>& outcome) {
    if (auto state = vanilla_state().lock("")) {
        InstallStatus& s = (*state)->status;
        // Success is tested first: a cancel request that arrives after the last file still ends as
        // "done". The cancel flag only decides how a failed outcome is named.
        if (outcome) {
            s.state = "done";
            s.message = kDoneMessage;
        } else if (vanilla_cancel_flag().load()) {
            s.state = "cancelled";
            s.message = kCancelledMessage;
        } else {
            s.state = "error";
            s.message = outcome.error();
        }
    }
}

}  // namespace

void run_vanilla_install(const std::filesystem::path& game_root, const std::string& version) {
    Result<void> outcome;
    // An exception becomes an ordinary failure, so the final status is still written and the
    // running flag still released.
    try {
        outcome = install(game_root, version);
    } catch (const std::exception& e) {
        outcome = fail(e.what());
    }
    finish(outcome);
    // Must follow finish(). The queue's runner takes a lowered flag to mean that the status is
    // final; lowered earlier, it could let the runner read the stage "running" and record a
    // failure. The release order makes the status visible to the thread that sees the flag down.
    vanilla_running_flag().store(false, std::memory_order_release);
}

}  // namespace nolt::downloader
