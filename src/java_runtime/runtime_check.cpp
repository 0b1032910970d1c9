/*
 * Compares a Java folder's runtime with its receipt and then starts it. verify_java_runtime drives
 * the steps in order: the receipt's own rules, a walk of the tree, a hash of each listed file, the
 * release file, and last the java -version run. The walk catches files the receipt does not list,
 * while the hashing catches listed files that are missing or changed, so neither can replace the
 * other. Progress goes into the shared Java state, and the shared cancel flag is polled between
 * steps and between pieces of a file.
 */
#include "java_runtime/runtime_check.hpp"

#include "core/digest.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_status.hpp"
#include "java_runtime/java_version_test.hpp"
#include "java_runtime/temurin_release.hpp"
#include "java_runtime/text_lines.hpp"
#include "platform/file_system.hpp"
#include "platform/target_system.hpp"

#include <array>
#include <memory>
#include <system_error>
#include <vector>

namespace nolt::java_runtime {
namespace {

namespace fs = std::filesystem;

// Cancellation is polled before each piece, so this also bounds how much hashing can follow a
// cancel.
constexpr std::size_t kHashPieceBytes = 65'536;
// check_java_release_file holds its file whole in memory; this cap of 200 KiB bounds that.
constexpr std::uint64_t kMaxReleaseFileBytes = 204'800;

constexpr const char* kWrongMajor = "Niezgodna wersja Java.";
constexpr const char* kNoPlainRuntimeFolder = "Brak zwykłego katalogu Java.";
constexpr const char* kNameNotText = "Nieprawidłowa nazwa pliku Java.";
constexpr const char* kUnsafeName = "Nieprawidłowa nazwa w środowisku Java.";
constexpr const char* kLinkInRuntime = "Dowiązanie w środowisku Java.";
constexpr const char* kTooManyEntries = "Za dużo wpisów w środowisku Java.";
constexpr const char* kExtraFile = "Dodatkowy lub nieprawidłowy plik Java: {}";
constexpr const char* kMissingOrWrongSize = "Brakuje pliku Java lub ma zły rozmiar: {}";
constexpr const char* kFileDiffers = "Plik Java nie zgadza się z zapisem instalacji: {}";
constexpr const char* kBadReleaseFile = "Nieprawidłowy plik wydania Java.";
constexpr const char* kReleaseMismatch = "Rozpakowana Java nie zgadza się z wymaganym wydaniem Temurin.";
constexpr const char* kNoJavaExe = "Brak java.exe.";
constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";
constexpr const char* kVerifying = "Sprawdzanie wszystkich plików Java…";
constexpr const char* kTesting = "Test lokalnego java.exe -version…";
constexpr const char* kReady =
    "Java jest zainstalowana, pliki sprawdzone, a test java -version zakończył się poprawnie.";

bool cancelled() { return java_cancel_flag().load(); }

// The runtime folder itself: a real directory, never a link.
Result<void> check_runtime_folder(const fs::path& runtime_folder) {
    std::error_code ec;
    // symlink_status looks at the name itself. A call that follows links would report a link to a
    // folder as a directory and let it through the type test below.
    const fs::file_status st = fs::symlink_status(runtime_folder, ec);
    if (ec) return fail(ec.message());
    // A missing folder gives the system's ENOENT text even when the status call reports it only
    // through the type and leaves the error code clear.
    if (st.type() == fs::file_type::not_found) return fail(std::error_code(ENOENT, std::generic_category()).message());
    if (st.type() != fs::file_type::directory) return fail(kNoPlainRuntimeFolder);
    return ensure_plain_directory(runtime_folder);
}

// Size and SHA-256 of one listed file against the receipt.
Result<void> check_listed_file(const fs::path& runtime_folder, const InstalledFile& listed,
                               std::array<char, kHashPieceBytes>& piece) {
    if (cancelled()) return fail(kJavaCancelled);
    NOLT_TRY(const fs::path path, join_safe_relative_path(runtime_folder, listed.path));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return fail(fill_template(kMissingOrWrongSize, {listed.path}));
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(file.error().text());
    // The size comes from the open file that is hashed below, and a mismatch ends the check before
    // any data is read.
    auto size = platform::file_size(*file);
    if (!size) return fail(size.error().text());
    if (*size != listed.size) return fail(fill_template(kMissingOrWrongSize, {listed.path}));
    Digest digest(DigestKind::sha256);
    for (;;) {
        if (cancelled()) return fail(kJavaCancelled);
        auto n = platform::read_some(*file, piece);
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        digest.update({piece.data(), *n});
    }
    if (digest.finish_hex() != listed.sha256) return fail(fill_template(kFileDiffers, {listed.path}));
    return {};
}

}  // namespace

// Goes depth first. The caller starts entry_count at 0, and the recursion shares it by reference,
// so the limit holds for the whole tree and not for each folder. Folders are counted and descended
// into but not looked up in `expected`, which holds file paths only.
Result<void> walk_java_tree(const fs::path& folder, const std::string& relative, const std::set<std::string>& expected,
                            std::size_t& entry_count) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(ec.message());
    // A failed increment turns the iterator into the end iterator, so the loop simply stops; the
    // test after the loop is what tells a read error from a finished folder.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (cancelled()) return fail(kJavaCancelled);
        if (ec) return fail(ec.message());
        const std::string name = it->path().filename().native();
        // The name is tested before it is joined to a path or put into a message, so the text in
        // kExtraFile is valid UTF-8.
        if (!is_valid_utf8(name)) return fail(kNameNotText);
        if (!is_safe_path_segment(name)) return fail(kUnsafeName);
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return fail(ec.message());
        // Links are refused before the directory branch, so the walk does not leave the runtime
        // folder through one.
        if (st.type() == fs::file_type::symlink) return fail(kLinkInRuntime);
        // Folders count as well as files: entry 7,000 still passes and entry 7,001 fails.
        if (++entry_count > kMaxRuntimeTreeEntries) return fail(kTooManyEntries);
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (st.type() == fs::file_type::directory) {
            // The lookup must fold case as verify_java_runtime does when it fills the set: a file
            // at "Lib/Modules" is looked up as "lib/modules".
            NOLT_TRY_VOID(walk_java_tree(it->path(), path, expected, entry_count));
        } else if (!expected.contains(ascii_lower(path))) {
            return fail(fill_template(kExtraFile, {path}));
        }
    }
    if (ec) return fail(ec.message());
    return {};
}

// Needs only a folder and a major, so the extraction can run it on the staging folder before the
// move, and verify_java_runtime again on the runtime in place.
Result<void> check_java_release_file(const fs::path& runtime_folder, int major) {
    NOLT_TRY(const fs::path path, join_safe_relative_path(runtime_folder, "release"));
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return fail(kBadReleaseFile);
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(file.error().text());
    auto size = platform::file_size(*file);
    if (!size) return fail(size.error().text());
    if (*size > kMaxReleaseFileBytes) return fail(kBadReleaseFile);
    std::string text;
    std::array<char, 16 * 1024> piece{};
    for (;;) {
        auto n = platform::read_some(*file, piece);
        if (!n) return fail(n.error().text());
        if (*n == 0) break;
        // The cap is tested again while reading, because the file may yield more than the size
        // reported above.
        if (text.size() + *n > kMaxReleaseFileBytes) return fail(kBadReleaseFile);
        text.append(piece.data(), *n);
    }
    if (!is_valid_utf8(text)) return fail(kNotUtf8);

    // Java 8 writes its version as 1.8, later majors lead with their own number. Major 21 gives
    // JAVA_VERSION="21. as the start, and the closing dot keeps a major such as 210 from matching.
    const std::string version_start =
        major == 8 ? std::string("JAVA_VERSION=\"1.8.") : "JAVA_VERSION=\"" + std::to_string(major) + ".";
    bool version_seen = false;
    bool implementor_seen = false;
    // The two lines may stand in either order among others. The version is matched by its start,
    // the implementor by the whole line.
    for (std::string_view line : split_lines(text)) {
        version_seen = version_seen || line.starts_with(version_start);
        implementor_seen = implementor_seen || line == "IMPLEMENTOR=\"Eclipse Adoptium\"";
    }
    if (!version_seen || !implementor_seen) return fail(kReleaseMismatch);
    return {};
}

// Steps before the first state update leave the status untouched when they fail; later failures
// leave "verifying" or "testing" standing.
Result<void> verify_java_runtime(const fs::path& java_dir, const Receipt& receipt, bool write_receipt,
                                 const platform::TargetSystem& target) {
    const int major = java_major_from_dir(java_dir);
    // A receipt for release 17 inside the folder for 21 is refused here, before its file list is
    // used.
    if (parse_temurin_release_name(receipt.release) != major) return fail(kWrongMajor);
    NOLT_TRY_VOID(check_java_receipt(receipt, target));
    const fs::path runtime_folder = java_dir / receipt.folder;
    NOLT_TRY_VOID(check_runtime_folder(runtime_folder));
    // On this system the path separator is '/', so the shown path is simply
    // the runtime folder joined with the java executable's relative path.
    const std::string java_exe_text = path_text(runtime_folder / target.java_executable);

    update_java_state([&](JavaStatus& s) {
        s.state = "verifying";
        s.message = kVerifying;
        s.version = receipt.version;
        s.archive_sha256 = receipt.archive_sha256;
        s.installed_path = java_exe_text;
        s.files_total = receipt.files.size();
        s.files_done = 0;
    });

    std::set<std::string> expected;
    for (const auto& f : receipt.files) expected.insert(ascii_lower(f.path));
    std::size_t entry_count = 0;
    NOLT_TRY_VOID(walk_java_tree(runtime_folder, "", expected, entry_count));

    // One 64 KiB buffer serves all files and lives on the heap, which keeps it off the calling
    // thread's stack.
    auto piece = std::make_unique<std::array<char, kHashPieceBytes>>();
    for (const auto& listed : receipt.files) {
        NOLT_TRY_VOID(check_listed_file(runtime_folder, listed, *piece));
        update_java_state([](JavaStatus& s) { ++s.files_done; });
    }
    // The hashes only show that the files match the receipt; this ties their content to the
    // folder's major.
    NOLT_TRY_VOID(check_java_release_file(runtime_folder, major));

    update_java_state([](JavaStatus& s) {
        s.state = "testing";
        s.message = kTesting;
    });
    if (cancelled()) return fail(kJavaCancelled);
    NOLT_TRY(const fs::path java_exe, join_safe_relative_path(runtime_folder, target.java_executable));
    NOLT_TRY(const bool present, check_plain_file_or_absent(java_exe));
    if (!present) return fail(kNoJavaExe);
    // java is started only after every listed file has matched its size and digest.
    NOLT_TRY(const std::string output, run_java_version_test(java_exe, runtime_folder, major, java_cancel_flag()));
    // Storing comes after the test, so a runtime that fails to start does not replace
    // installed.json. If the write itself fails, "ready" is not reached.
    if (write_receipt) NOLT_TRY_VOID(write_java_receipt(java_dir, receipt));

    update_java_state([&](JavaStatus& s) {
        s.state = "ready";
        s.message = kReady;
        s.test_output = output;
        s.installed_path = java_exe_text;
    });
    return {};
}

}  // namespace nolt::java_runtime
