/*
 * Brings one Java folder up to the package the Temurin API currently offers, or keeps what is
 * there when its receipt and a verification agree. Control runs from install_temurin_runtime
 * through the API answer, the receipt comparison, a staging folder, the download, a second hash
 * and the extraction. The chosen TemurinPackage supplies the size and SHA-256 that both passes
 * over the bytes are held to. Progress goes to the shared Java status, and the shared cancel flag
 * is polled between steps and inside the copy loops.
 */
#include "java_runtime/temurin_install.hpp"

#include "core/digest.hpp"
#include "core/http.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/java_leftovers.hpp"
#include "java_runtime/receipt.hpp"
#include "java_runtime/runtime_check.hpp"
#include "java_runtime/runtime_extract.hpp"
#include "java_runtime/temurin_release.hpp"
#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace nolt::java_runtime {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxApiAnswerBytes = 2'097'152;  // 2 MiB
constexpr int kMaxRedirectHops = 3;

constexpr const char* kApiTooLarge = "Odpowiedź API jest zbyt duża.";
constexpr const char* kRedirectRefused = "Odrzucono przekierowanie pobierania Temurin.";
constexpr const char* kBadPackageUrl = "Odrzucono URL paczki.";
constexpr const char* kSizeDiffersFromApi = "Rozmiar paczki nie zgadza się z API Temurin.";
constexpr const char* kDownloadTooLong = "Pobrana paczka jest większa niż zadeklarowano.";
constexpr const char* kDownloadMismatch = "Suma SHA-256 lub rozmiar paczki nie zgadzają się z API Temurin.";
constexpr const char* kStoredPackageGone = "Brak pobranego archiwum Java.";
constexpr const char* kStoredPackageTooLong = "Zapisane archiwum Java ma nieprawidłowy rozmiar.";
constexpr const char* kStoredPackageMismatch = "Zapisane archiwum Java nie przeszło kontroli SHA-256.";
constexpr const char* kHttpStatus = "Serwer Temurin zwrócił HTTP {}.";
constexpr const char* kBadUrl = "Nieprawidłowy adres URL: {}";
constexpr const char* kApiAddress =
    "https://{}/v3/assets/latest/{}/hotspot?architecture={}&image_type={}&os={}&vendor=eclipse&heap_size=normal";
constexpr const char* kDownloading = "Pobieranie oficjalnej paczki Eclipse Temurin…";

// An absolute URL that is fetched as it is written: it must already be in its
// serialised form, so the check and the fetch read the same address.
Result<Url> parse_fetched_url(const std::string& text) {
    const auto url = parse_url(text);
    // The comparison with href() refuses a text that parses but would be written differently once
    // serialised, so a host check on the parsed form also holds for the raw string that is sent.
    if (!url || url->href() != text) return fail(fill_template(kBadUrl, {text}));
    return *url;
}

Result<http::Client> make_install_client() {
    http::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(15);
    config.total_timeout = std::chrono::seconds(240);
    // The client limit and temurin_redirect_policy both use kMaxRedirectHops and the same message,
    // so whichever triggers first reports the same refusal.
    config.max_redirects = kMaxRedirectHops;
    config.too_many_redirects_message = kRedirectRefused;
    config.judge_redirect = &temurin_redirect_policy;
    return http::Client::create(std::move(config));
}

Result<http::Response> get(const http::Client& client, std::string url) {
    http::Request request;
    request.url = std::move(url);
    request.cancel = &java_cancel_flag();
    request.cancelled_message = kJavaCancelled;
    NOLT_TRY(http::Response response, client.send(std::move(request)));
    // A status outside the success range becomes an error here, so callers only see bodies worth
    // reading. The body is still unread on return, and each caller applies its own size limit to
    // it.
    if (!response.success()) return fail(fill_template(kHttpStatus, {std::to_string(response.status())}));
    return response;
}

Result<TemurinPackage> fetch_current_package(const http::Client& client, int major,
                                             const platform::TargetSystem& target) {
    const std::string url = fill_template(kApiAddress, {settings().adoptium_api_host, std::to_string(major),
                                                        target.temurin_architecture, target.temurin_image_type,
                                                        target.temurin_os});
    NOLT_TRY(http::Response response, get(client, url));
    NOLT_TRY(const std::string body, response.read_all(kMaxApiAnswerBytes, kApiTooLarge));
    NOLT_TRY(const nlohmann::json answer, json::parse(body));
    return select_temurin_asset(answer, major, settings().github_host, target);
}

bool receipt_matches(const Receipt& r, const TemurinPackage& p) {
    // The checksum is compared as well as the names, so a package republished under the same
    // release name is installed again.
    return r.release == p.release_name && r.archive_sha256 == p.checksum && r.version == p.openjdk_version;
}

// Removes the staging folder with everything in it, whatever the outcome.
struct StagingFolder {
    // The destructor deletes this path, so keep one guard per folder: a copy would remove the
    // folder as soon as it went out of scope.
    fs::path path;
    ~StagingFolder() {
        std::error_code ignored;
        // The error_code overload keeps a filesystem error from being thrown out of the
        // destructor.
        fs::remove_all(path, ignored);
    }
};

std::string io_text(int code) { return std::error_code(code, std::generic_category()).message(); }

Result<void> make_single_folder(const fs::path& path) {
    auto made = platform::make_directory(nullptr, path);
    if (!made) return fail(made.error().text());
    // The call succeeded but made nothing, which is reported as "already exists". An existing
    // folder is refused because its contents would mix with this run's files.
    if (!*made) return fail(io_text(EEXIST));
    return {};
}

Result<void> download_package(const http::Client& client, const TemurinPackage& package, const fs::path& target,
                              std::vector<char>& buffer) {
    NOLT_TRY_VOID(check_java_cancelled());
    NOLT_TRY(const Url link, parse_fetched_url(package.link));
    // The first address lies on github_host, which the redirect policy does not accept as a
    // target, so it needs its own check before the request.
    if (link.host != settings().github_host || link.scheme != "https") return fail(kBadPackageUrl);
    NOLT_TRY(http::Response response, get(client, package.link));
    // A response without an announced length passes here; the running count below then does the
    // work.
    if (auto announced = response.announced_length(); announced && *announced != package.size) {
        return fail(kSizeDiffersFromApi);
    }
    auto file = platform::create_new_file(target);
    if (!file) return fail(file.error().text());

    Digest digest(DigestKind::sha256);
    std::uint64_t count = 0;
    for (;;) {
        NOLT_TRY_VOID(check_java_cancelled());
        NOLT_TRY(const std::size_t n, response.read(buffer));
        if (n == 0) break;
        count += n;
        // The count is checked before the write, so the file never grows past the declared size.
        // With a size of 100 and 90 bytes stored, a 20-byte read makes the count 110 and fails
        // with 90 bytes on disk.
        if (count > package.size) return fail(kDownloadTooLong);
        if (auto w = platform::write_all(*file, {buffer.data(), n}); !w) return fail(w.error().text());
        digest.update({buffer.data(), n});
        update_java_state([count](JavaStatus& s) { s.bytes_done = count; });
    }
    if (auto f = platform::flush_to_disk(*file); !f) return fail(f.error().text());
    // The loop refuses only surplus bytes, so a body that ended early is caught here by its count.
    if (count != package.size || digest.finish_hex() != package.checksum) return fail(kDownloadMismatch);
    // Closing explicitly lets a close error fail the download instead of being lost when the
    // object is destroyed.
    if (auto c = file->close(); !c) return fail(c.error().text());
    return {};
}

// Reads the stored package once more before it is trusted as an archive, and
// leaves it open at its start.
Result<platform::Fd> recheck_stored_package(const TemurinPackage& package, const fs::path& path,
                                             std::vector<char>& buffer) {
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    // Absence is not an error to the check itself, so it gets its own message here.
    if (!present) return fail(kStoredPackageGone);
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(file.error().text());
    NOLT_TRY_VOID(check_java_cancelled());
    Digest digest(DigestKind::sha256);
    std::uint64_t count = 0;
    for (;;) {
        auto n = platform::read_some(*file, buffer);
        if (!n) return fail(n.error().text());
        NOLT_TRY_VOID(check_java_cancelled());
        if (*n == 0) break;
        count += *n;
        if (count > package.size) return fail(kStoredPackageTooLong);
        digest.update({buffer.data(), *n});
    }
    if (count != package.size || digest.finish_hex() != package.checksum) return fail(kStoredPackageMismatch);
    // Hashing leaves the file offset at the end, and the archive reader is to be given a
    // descriptor that stands at byte 0.
    if (::lseek(file->get(), 0, SEEK_SET) != 0) return fail(io_text(errno));
    // The open descriptor is handed on rather than the path, so the archive is read from the same
    // file that was just hashed.
    return std::move(*file);
}

}  // namespace

Result<void> check_java_cancelled() {
    if (java_cancel_flag().load()) return fail(kJavaCancelled);
    return {};
}

Result<void> temurin_redirect_policy(int hop, const std::string& target) {
    // `hop` also counts the addresses requested so far in this chain.
    if (hop > kMaxRedirectHops) return fail(kRedirectRefused);
    // A target that does not parse, or is not in serialised form, gets the general refusal instead
    // of the bad-URL message.
    const auto url = parse_fetched_url(target);
    if (!url) return fail(kRedirectRefused);
    // One copy of the settings serves both host comparisons.
    const Settings s = settings();
    const bool allowed_host = url->host == s.github_release_asset_host || url->host == s.github_release_asset_host_alt;
    if (url->scheme != "https" || url->port || !url->username.empty() || !url->password.empty() || !allowed_host) {
        return fail(kRedirectRefused);
    }
    return {};
}

Result<void> install_temurin_runtime(const fs::path& java_dir, const platform::TargetSystem& target) {
    NOLT_TRY_VOID(ensure_plain_directory(java_dir));
    // Runs before this call creates its own staging folder, so the cleanup cannot meet that folder
    // half filled.
    reclaim_java_leftovers(java_dir, target);
    const int major = java_major_from_dir(java_dir);
    NOLT_TRY(const http::Client client, make_install_client());
    NOLT_TRY_VOID(check_java_cancelled());
    NOLT_TRY(const TemurinPackage package, fetch_current_package(client, major, target));
    // Published before the receipt is examined, so the status names the current version and size
    // even when the installation is kept and nothing is downloaded.
    update_java_state([&](JavaStatus& s) {
        s.version = package.openjdk_version;
        s.archive_sha256 = package.checksum;
        s.bytes_total = package.size;
    });

    // A receipt that cannot be read or does not exist is no failure; both cases fall through to a
    // fresh installation.
    if (auto receipt = read_java_receipt(java_dir, target); receipt && *receipt && receipt_matches(**receipt, package)) {
        if (verify_java_runtime(java_dir, **receipt, false, target)) return {};
        // Verification may have ended without success because of a cancel, which must stop the run
        // rather than start a download.
        NOLT_TRY_VOID(check_java_cancelled());
    }

    NOLT_TRY(const platform::UnixTime now, platform::unix_time_now());
    // Seconds and nanoseconds become milliseconds: 1,700,000,000 s and 250,000,000 ns give
    // 1700000000250. With process 4321 the runtime name is then
    // "jdk-21.0.5+11-1700000000250-4321".
    const std::uint64_t millis = now.seconds * 1000 + now.nanoseconds / 1'000'000;
    const std::string runtime_name =
        fill_template("{}-{}-{}", {package.release_name, std::to_string(millis), std::to_string(platform::current_process_id())});
    const fs::path staging_path = java_dir / ("installing-" + runtime_name);
    NOLT_TRY_VOID(make_single_folder(staging_path));
    // Declared only after the folder was created, so a name that already exists is left untouched.
    // Objects declared later, such as the open archive, are destroyed before the folder is
    // removed.
    const StagingFolder staging{staging_path};
    const fs::path package_path = staging_path / package.name;
    const fs::path extraction_folder = staging_path / "java";

    // Clears the counters of an earlier run; bytes_total was set above and must stay.
    update_java_state([](JavaStatus& s) {
        s.state = "downloading";
        s.message = kDownloading;
        s.test_output.clear();
        s.bytes_done = 0;
        s.files_done = 0;
        s.files_total = 0;
    });
    // One buffer serves the download and then the second hash, which never run at the same time.
    std::vector<char> buffer(kJavaCopyBufferBytes);
    NOLT_TRY_VOID(download_package(client, package, package_path, buffer));
    NOLT_TRY_VOID(make_single_folder(extraction_folder));
    NOLT_TRY(platform::Fd stored, recheck_stored_package(package, package_path, buffer));
    NOLT_TRY(const auto archive, open_runtime_archive(std::move(stored), target.package_kind));
    // The guard deletes the staging folder as this function returns, so whatever is to survive
    // must have left it by the end of this call.
    return extract_and_place_runtime(*archive, {java_dir, extraction_folder, runtime_name, major, package, target});
}

}  // namespace nolt::java_runtime
