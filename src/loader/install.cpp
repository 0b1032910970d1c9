/*
 * Installs one mod loader for one game version and registers that work with the download queue. A
 * run picks a loader version, fetches its profile, turns it into a list of libraries, places each
 * jar, then writes the profile and the receipt and verifies the result from disk. InstallRun
 * carries the state of a single run, and the LoaderSpec decides which loader's endpoints,
 * messages, flags and status are used. run_loader_install converts the outcome, exceptions
 * included, into a final status.
 */
#include "loader/install.hpp"

#include "core/atomic_write.hpp"
#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_path.hpp"
#include "core/saturating.hpp"
#include "core/text.hpp"
#include "download_queue/phase_work.hpp"
#include "loader/installed_files.hpp"
#include "loader/loader_get.hpp"
#include "loader/loader_status.hpp"
#include "loader/messages.hpp"
#include "loader/profile_rules.hpp"
#include "loader/receipt.hpp"
#include "loader/service_answers.hpp"
#include "loader/sha256.hpp"
#include "loader/verification.hpp"

#include <atomic>
#include <stdexcept>

namespace nolt::loader {
namespace {

constexpr std::uint64_t kMaxListBytes = 12ull * 1024 * 1024;
constexpr std::uint64_t kMaxProfileBytes = 12ull * 1024 * 1024;
constexpr std::uint64_t kMaxChecksumBytes = 512;
constexpr std::size_t kMaxListEntries = 5000;

// The digest the repository publishes beside the jar.
Result<std::string> published_sha256(const LoaderSpec& spec, const http::Client& client, const std::string& jar_url) {
    NOLT_TRY(const std::string body, loader_get(spec, client, jar_url + ".sha256", kMaxChecksumBytes, false));
    return read_published_sha256(spec, body);
}

Result<void> write_under_root(const std::filesystem::path& root, const std::string& rel, std::string_view bytes) {
    // `rel` can contain a library path taken from the downloaded profile, so it must pass the safe
    // join before anything is written.
    NOLT_TRY(const auto target, join_safe_relative_path(root, rel));
    return write_file_atomically(target, bytes);
}

// Holds the caller's spec, root and game by reference, so all three must outlive the run. Use a
// new object for each run, because the byte total starts at zero only on construction.
class InstallRun {
public:
    InstallRun(const LoaderSpec& spec, const std::filesystem::path& root, const std::string& game)
        : spec_(spec), root_(root), game_(game), endpoints_(loader_endpoints(spec)) {}

    Result<void> run() {
        NOLT_TRY(http::Client client, loader_install_client());
        NOLT_TRY(const std::string loader, choose_loader(client));
        const std::string profile_url = endpoints_.meta_base + "/" + game_ + "/" + loader + "/profile/json";
        NOLT_TRY(const std::string profile_bytes, loader_get(spec_, client, profile_url, kMaxProfileBytes, false));
        NOLT_TRY(const nlohmann::json profile, json::parse(profile_bytes));
        NOLT_TRY(const auto plan, parse_loader_profile(spec_, endpoints_, profile, game_, loader));

        // The status can switch to running only now, since it needs the number of libraries in the
        // parsed plan. Failures up to this point have not touched the game folder.
        mark_loader_running(spec_, loader, plan.size());
        NOLT_TRY_VOID(ensure_plain_directory(root_));
        const std::string folder = loader_folder_rel_path(spec_, game_, loader);
        // The hash covers the profile bytes as received, and the same bytes are written below.
        // Writing re-serialised JSON instead could change the bytes and break the match with the
        // receipt.
        Receipt receipt{game_, loader, sha256_hex(profile_bytes), {}};
        for (const LoaderLibrary& library : plan) {
            NOLT_TRY(Artifact artifact, place_library(client, folder, library));
            receipt.artifacts.push_back(std::move(artifact));
        }
        // The last cancel point: what follows always runs to its end.
        NOLT_TRY_VOID(check_loader_cancel(spec_));
        NOLT_TRY_VOID(write_under_root(root_, folder + "/profile.json", profile_bytes));
        // The receipt is written after the jars and the profile, so a run that fails earlier
        // records nothing it did not finish placing.
        NOLT_TRY_VOID(write_under_root(root_, receipt_rel_path(spec_, game_), write_loader_receipt(receipt)));

        NOLT_TRY(const LoaderInspection inspection, verify_loader_install(spec_, root_, game_));
        // The inspection can succeed as a call and still find the installation incomplete, so
        // `ready` needs its own test.
        if (!inspection.ready) return fail(worded(spec_, text::kFinalCheckFailed));
        return {};
    }

private:
    Result<std::string> choose_loader(const http::Client& client) {
        NOLT_TRY(const std::string bytes, loader_get(spec_, client, endpoints_.meta_base + "/" + game_, kMaxListBytes, false));
        NOLT_TRY(const nlohmann::json list, json::parse(bytes));
        if (!list.is_array()) return fail(worded(spec_, text::kBadCatalog));
        if (list.size() > kMaxListEntries) return fail(worded(spec_, text::kCatalogTooLarge));
        return stable_loader_version(spec_, list);
    }

    // Keeps a jar already right on disk, else fetches, checks and writes it.
    Result<Artifact> place_library(const http::Client& client, const std::string& folder, const LoaderLibrary& library) {
        NOLT_TRY_VOID(check_loader_cancel(spec_));
        const std::string jar_url = library.source + library.path;
        std::string expected;
        // A digest in the profile saves a request; otherwise the one published beside the jar is
        // fetched, even if the jar turns out to be on disk already.
        if (library.sha256) {
            expected = *library.sha256;
        } else {
            NOLT_TRY(expected, published_sha256(spec_, client, jar_url));
        }
        const std::string rel = folder + "/libraries/" + library.path;
        NOLT_TRY(const auto on_disk, verify_loader_file(spec_, root_, rel, expected, library.size));
        std::uint64_t size = 0;
        // Stays 0 for a kept jar, so the library is counted as done without adding downloaded
        // bytes.
        std::uint64_t fetched = 0;
        if (on_disk) {
            size = *on_disk;
            // Kept jars count towards the install limit too, so the limit covers the whole
            // installation and not just this run's traffic.
            NOLT_TRY_VOID(add_to_total(size));
        } else {
            NOLT_TRY(const std::string body, loader_get(spec_, client, jar_url, kMaxJarBytes, true));
            // The cheap size tests come before the hash. A library without a declared size still
            // needs a non-empty body with the right digest.
            if (body.empty() || (library.size && body.size() != *library.size) || sha256_hex(body) != expected) {
                return fail(worded(spec_, text::kJarMismatch));
            }
            size = fetched = body.size();
            // Counted before the write, so the jar that would exceed the limit does not reach the
            // disk.
            NOLT_TRY_VOID(add_to_total(size));
            NOLT_TRY_VOID(write_under_root(root_, rel, body));
        }
        count_loader_library(spec_, fetched);
        return Artifact{library.path, expected, size};
    }

    Result<void> add_to_total(std::uint64_t size) {
        // Saturating keeps an overflowing sum at the maximum, where the limit test catches it; a
        // wrapped sum could look small and pass.
        total_ = saturating_add(total_, size);
        if (total_ > kMaxInstallBytes) return fail(worded(spec_, text::kInstallLimit));
        return {};
    }

    const LoaderSpec& spec_;
    const std::filesystem::path& root_;
    const std::string& game_;
    const LoaderEndpoints endpoints_;
    std::uint64_t total_ = 0;
};

}  // namespace

#ifdef NOLT_TEST_HOOKS
namespace {
std::atomic<bool>& install_throws_for_tests(const LoaderSpec& spec) {
    // Each loader has its own flag, so making one throw leaves the other's installs alone.
    static std::atomic<bool> fabric{false}, quilt{false};
    return spec.which == Loader::fabric ? fabric : quilt;
}
}  // namespace

void set_loader_install_throws_for_tests(const LoaderSpec& spec, bool throws) {
    install_throws_for_tests(spec).store(throws);
}
#endif

void run_loader_install(const LoaderSpec& spec, const std::filesystem::path& game_root, const std::string& game) {
    Result<void> outcome;
    try {
#ifdef NOLT_TEST_HOOKS
        // Thrown inside the try block so that a test takes the same catch path as a real
        // exception.
        if (install_throws_for_tests(spec).load()) throw std::runtime_error("install run made to throw");
#endif
        outcome = InstallRun(spec, game_root, game).run();
    } catch (...) {
        // A thread body must not end the process; the page gets a failure.
        outcome = fail(worded(spec, text::kUnexpectedFailure));
    }
    // Reached after success, failure and exception alike, so a started run does not end without
    // reporting its outcome.
    finish_loader_run(spec, outcome);
}

void register_loader_queue_work(const LoaderSpec& spec) {
    // The lambdas below are stored in the queue and run after this function has returned. They
    // keep this pointer, so the spec must live as long as the registered work.
    const LoaderSpec* s = &spec;
    download_queue::LoaderWork work;
    work.flags = {&loader_running_flag(spec), &loader_cancel_flag(spec)};
    work.thread_name = spec.thread_name;
    work.busy_message = worded(spec, text::kBusy);
    work.preparing_message = worded(spec, text::kPreparing);
    work.prepare = [s](const std::string& game, const std::string& message) { prepare_loader_state(*s, game, message); };
    work.snapshot = [s] { return loader_state_snapshot(*s); };
    work.run = [s](const std::filesystem::path& root, const std::string& game) { run_loader_install(*s, root, game); };
    download_queue::register_loader_work(
        spec.which == Loader::fabric ? download_queue::LoaderArea::fabric : download_queue::LoaderArea::quilt,
        std::move(work));
}

}  // namespace nolt::loader
