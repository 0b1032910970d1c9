/*
 * Reads, checks and writes the JSON record of the runtime installed in a Java folder. Reading goes
 * in stages and stops at the first fault: plain-file check, capped read, parse, decoding of types,
 * rules on the values, and last the match with the folder's major. An absent receipt is a success
 * without a value, which lets callers tell it from a broken one. Writing does not check the
 * values, so a receipt that breaks the rules would be written and then refused on the next read.
 */
#include "java_runtime/receipt.hpp"

#include "core/atomic_write.hpp"
#include "core/digest.hpp"
#include "core/json.hpp"
#include "core/plain_files.hpp"
#include "core/safe_name.hpp"
#include "core/safe_path.hpp"
#include "core/text.hpp"
#include "java_runtime/java_folders.hpp"
#include "java_runtime/temurin_release.hpp"
#include "platform/file_system.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <set>

namespace nolt::java_runtime {
namespace {

constexpr std::uint64_t kMaxReceiptBytes = 2'097'152;  // 2 MiB

constexpr const char* kReceiptTooLarge = "Zapis instalacji jest zbyt duży.";
constexpr const char* kBadRelease = "Nieprawidłowe wydanie Java.";
constexpr const char* kBadReceipt = "Nieprawidłowy zapis instalacji Java.";
constexpr const char* kBadReceiptFile = "Nieprawidłowy plik w zapisie instalacji Java.";
constexpr const char* kRuntimeTooLarge = "Środowisko przekracza limit rozmiaru.";
constexpr const char* kIncompleteReceipt = "Niekompletny zapis instalacji Java.";
constexpr const char* kOtherMajor = "Zapis dotyczy innej wersji Java.";

Result<std::string> read_receipt_bytes(const std::filesystem::path& path) {
    // The entry may have been replaced since the caller's plain-file check, so a wrong type is
    // still possible here and gets the message for special entries.
    auto file = platform::open_regular_file(nullptr, path);
    if (!file) return fail(file.error().kind == platform::FsError::Kind::wrong_type ? kSpecialEntryMessage
                                                                                      : file.error().text());
    auto size = platform::file_size(*file);
    if (!size) return fail(size.error().text());
    // Refuses an oversized file before reading any of it; a file of exactly 2,097,152 bytes still
    // passes.
    if (*size > kMaxReceiptBytes) return fail(kReceiptTooLarge);
    std::string bytes;
    std::array<char, 64 * 1024> piece{};
    for (;;) {
        auto n = platform::read_some(*file, piece);
        if (!n) return fail(n.error().text());
        // A read of zero bytes is the end of the file and the normal way out of the loop.
        if (*n == 0) return bytes;
        // The file may grow after its size was read; the cap still holds.
        if (bytes.size() + *n > kMaxReceiptBytes) return fail(kReceiptTooLarge);
        bytes.append(piece.data(), *n);
    }
}

// Members as a strict record reader words its faults.
Result<const nlohmann::json*> member(const nlohmann::json& object, const char* key) {
    const nlohmann::json* v = json::find_member(object, key);
    if (!v) return fail(fill_template("missing field `{}`", {key}));
    return v;
}

Result<std::string> text_member(const nlohmann::json& object, const char* key) {
    NOLT_TRY(const nlohmann::json* v, member(object, key));
    if (!v->is_string()) return fail(fill_template("invalid type for `{}`: expected a string", {key}));
    return v->get<std::string>();
}

Result<InstalledFile> decode_file(const nlohmann::json& entry) {
    if (!entry.is_object()) return fail("invalid type for `files` entry: expected an object");
    InstalledFile file;
    NOLT_TRY(file.path, text_member(entry, "path"));
    NOLT_TRY(file.sha256, text_member(entry, "sha256"));
    NOLT_TRY(const nlohmann::json* size, member(entry, "size"));
    auto value = json::as_unsigned(*size);
    if (!value) return fail("invalid type for `size`: expected an unsigned 64-bit integer");
    file.size = *value;
    return file;
}

// Checks only that members are present and of the right type; their values are left to
// check_java_receipt. Members it does not ask for are ignored.
Result<Receipt> decode_receipt(const nlohmann::json& doc) {
    if (!doc.is_object()) return fail("invalid type: expected a JSON object");
    Receipt r;
    NOLT_TRY(r.release, text_member(doc, "release"));
    NOLT_TRY(r.version, text_member(doc, "version"));
    NOLT_TRY(r.archive_sha256, text_member(doc, "archiveSha256"));
    NOLT_TRY(r.folder, text_member(doc, "folder"));
    NOLT_TRY(const nlohmann::json* files, member(doc, "files"));
    if (!files->is_array()) return fail("invalid type for `files`: expected an array");
    // At this point only the byte cap on the file bounds the array; the limit on the number of
    // files is applied later.
    r.files.reserve(files->size());
    for (const auto& entry : *files) {
        NOLT_TRY(InstalledFile file, decode_file(entry));
        r.files.push_back(std::move(file));
    }
    return r;
}

bool is_good_file_entry(const InstalledFile& f) {
    // Digests must be lower case, so each has a single spelling and can be compared as plain text.
    return f.path.size() <= kMaxRelativePathBytes && !any_bad_segment(f.path) &&
           is_lower_hex(f.sha256, kSha256HexDigits) && f.size <= kMaxRuntimeFileBytes;
}

}  // namespace

// The release name comes first because the major read from it decides both which version text is
// accepted and which class library must be listed.
Result<void> check_java_receipt(const Receipt& r, const platform::TargetSystem& target) {
    const std::optional<int> major = parse_temurin_release_name(r.release);
    if (!major) return fail(kBadRelease);
    // The folder has to be a single path segment because it is joined to the Java folder to find
    // the runtime. It must also continue the release name with a dash: for release "R",
    // "R-1700-42" passes and "R2-1700-42" does not. An empty file list is refused here as well.
    const bool header_ok = is_valid_java_version_text(r.version, *major) && is_safe_path_segment(r.folder) &&
                           r.folder.starts_with(r.release + "-") && is_lower_hex(r.archive_sha256, kSha256HexDigits) &&
                           !r.files.empty() && r.files.size() <= kMaxRuntimeFiles;
    if (!header_ok) return fail(kBadReceipt);

    // Paths are kept in lower case, so "Bin/a.dll" and "bin/A.dll" count as duplicates, as they
    // would be one file on Windows. The required names below are looked up as they stand and so
    // must be lower case themselves.
    std::set<std::string, std::less<>> seen;
    std::uint64_t total = 0;
    for (const auto& f : r.files) {
        if (!is_good_file_entry(f) || !seen.insert(ascii_lower(f.path)).second) return fail(kBadReceiptFile);
        total += f.size;  // each at most 256 MiB and at most 3,500 of them: no overflow
        // Tested after each addition, so the loop stops at the first file that takes the sum over
        // the limit.
        if (total > kMaxRuntimeTotalBytes) return fail(kRuntimeTooLarge);
    }
    // Java 8 keeps its class library in rt.jar; from Java 9 on it is the modules image.
    const std::string_view class_library = *major == 8 ? "lib/rt.jar" : "lib/modules";
    for (const std::string_view required : {target.java_executable, std::string_view("release"), class_library}) {
        if (!seen.contains(required)) return fail(kIncompleteReceipt);
    }
    return {};
}

Result<std::optional<Receipt>> read_java_receipt(const std::filesystem::path& java_dir,
                                                 const platform::TargetSystem& target) {
    const std::filesystem::path path = java_dir / kReceiptFileName;
    // Three outcomes: an error for something that is not a plain file, false when nothing is
    // there, true for a file to read.
    NOLT_TRY(const bool present, check_plain_file_or_absent(path));
    if (!present) return std::optional<Receipt>();
    NOLT_TRY(const std::string bytes, read_receipt_bytes(path));
    // With a repeated key, which value counts would depend on the parser, so such a document is
    // refused outright.
    NOLT_TRY(const nlohmann::json doc, json::parse(bytes, {.refuse_duplicate_keys = true}));
    NOLT_TRY(Receipt receipt, decode_receipt(doc));
    NOLT_TRY_VOID(check_java_receipt(receipt, target));
    // A receipt can be sound and still lie in the wrong place: one for Java 17 found in java-21
    // compares 17 with 21 and is refused.
    if (parse_temurin_release_name(receipt.release) != java_major_from_dir(java_dir)) return fail(kOtherMajor);
    return std::optional<Receipt>(std::move(receipt));
}

std::string java_receipt_text(const Receipt& r) {
    // The ordered type writes keys in the order they are added here, so equal receipts give equal
    // text. The key names must stay the same as those decode_receipt and decode_file ask for.
    nlohmann::ordered_json doc;
    doc["release"] = r.release;
    doc["version"] = r.version;
    doc["archiveSha256"] = r.archive_sha256;
    doc["folder"] = r.folder;
    doc["files"] = nlohmann::ordered_json::array();
    for (const auto& f : r.files) {
        nlohmann::ordered_json entry;
        entry["path"] = f.path;
        entry["sha256"] = f.sha256;
        entry["size"] = f.size;
        doc["files"].push_back(std::move(entry));
    }
    // Bytes that are not valid UTF-8 are written as the replacement character; the default handler
    // would throw instead.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<void> write_java_receipt(const std::filesystem::path& java_dir, const Receipt& receipt) {
    return write_file_atomically(java_dir / kReceiptFileName, java_receipt_text(receipt));
}

}  // namespace nolt::java_runtime
