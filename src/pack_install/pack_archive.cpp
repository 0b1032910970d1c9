/*
 * Turns the bytes of a .mrpack archive into a PackPlan: the files to download, the override files
 * with their content, and the sorted list of target paths. plan_pack_archive runs the stages in a
 * fixed order, and each stage relies on the ones before it: entry scan, index, header, downloads,
 * overrides, then all targets together. The stages share one plan, and the lower-cased download
 * paths are handed on so that overrides cannot claim them. The first broken rule ends the work
 * with its message, and no plan is returned. The remaining functions judge single values such as
 * paths, URLs, hashes, versions and names.
 */
#include "pack_install/pack_plan.hpp"

#include "core/archive_check.hpp"
#include "core/game_version.hpp"
#include "core/json.hpp"
#include "core/safe_name.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "core/zip_reader.hpp"
#include "modrinth/api.hpp"
#include "pack_install/pack_progress.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nolt::pack_install {
namespace {

using Json = nlohmann::json;

constexpr const char* kTooManyEntriesMessage = "Za dużo plików w archiwum paczki.";
constexpr const char* kNoIndexMessage = "Brak modrinth.index.json.";
constexpr const char* kIndexTooLargeMessage = "Metadane paczki są zbyt duże.";
constexpr const char* kBadFormatMessage = "Nieobsługiwany format .mrpack.";
constexpr const char* kNoDependenciesMessage = "Brak wymagań paczki.";
constexpr const char* kNotFabricPackMessage = "Ta wersja NOLT przygotowuje tylko paczki Fabric 1.20.x / 1.21.x.";
constexpr const char* kBadGameMessage = "Paczka wymaga nieobsługiwanej wersji gry. Obsługiwane: 1.20.x / 1.21.x.";
constexpr const char* kBadLoaderMessage = "Paczka nie wymaga obsługiwanego Fabric Loader.";
constexpr const char* kNoNameMessage = "Brak nazwy paczki.";
// The limits named in this and the following messages are fixed text, so a change to a cap
// constant needs the message changed too.
constexpr const char* kTooManyFilesMessage = "Za dużo plików do pobrania (maks. 600).";
constexpr const char* kBadEnvMessage = "Nieznane wymaganie środowiska pliku.";
constexpr const char* kBadFilePathMessage = "Paczka zawiera nieobsługiwany plik docelowy.";
constexpr const char* kFilePathCollisionMessage = "Paczka zawiera kolidujące nazwy plików.";
constexpr const char* kFileSizeMessage = "Plik przekracza limit 96 MiB.";
constexpr const char* kDownloadSumMessage = "Paczka przekracza limit pobierania 2 GiB.";
constexpr const char* kForeignSourceMessage = "Ta paczka wymaga pliku spoza obsługiwanego CDN Modrinth.";
constexpr const char* kFileSha512Message = "Brak poprawnej sumy SHA-512 pliku paczki.";
constexpr const char* kFileSha1Message = "Brak poprawnej sumy SHA-1 pliku paczki.";
constexpr const char* kBadOverrideMessage = "Paczka zawiera nieobsługiwany plik konfiguracji: {}";
constexpr const char* kOverrideCollisionMessage = "Konfiguracja paczki koliduje z innym plikiem.";
constexpr const char* kOverrideSumMessage = "Konfiguracja paczki przekracza 128 MiB.";
constexpr const char* kOverrideTooLargeMessage = "Plik konfiguracji jest zbyt duży.";
constexpr const char* kOverrideShortMessage = "Niekompletny plik konfiguracji.";

constexpr const char* kIndexName = "modrinth.index.json";
constexpr std::size_t kMaxDownloadUrls = 20;
constexpr std::size_t kMaxDownloadUrlBytes = 1200;
constexpr std::size_t kMaxTargetPathBytes = 420;
constexpr std::size_t kMaxTargetSegmentBytes = 160;
constexpr std::size_t kMaxLoaderVersionBytes = 32;
constexpr std::size_t kPlanNameChars = 48;
constexpr std::size_t kShownOverridePathChars = 120;
// The type bits of a Unix mode that a regular file leaves clear. A regular 0x81A4 gives 0, a
// symbolic link 0xA1FF gives 0x2000, a directory 0x41ED gives 0x4000. A mode without any type bits
// counts as regular.
constexpr std::uint32_t kNonRegularModeBits = 0x7000;

// Lower case and without the dot, as the comparison in check_pack_relative_path expects. The count
// must equal the number of entries: a larger one would add empty strings, which match a name
// ending in a dot.
constexpr std::array<std::string_view, 22> kConfigExtensions = {
    "cfg", "txt",  "yml",  "ini",  "nbt",  "xml",  "png",  "jpg",   "ogg",    "csv",  "dat",
    "json", "toml", "conf", "yaml", "snbt", "jpeg", "webp", "lang", "json5", "mcmeta", "properties"};

bool ends_with_ascii_lower(const Json& text, std::string_view suffix) {
    return text.is_string() && ascii_lower(text.get_ref<const std::string&>()).ends_with(suffix);
}

// Accepts digits of either case and returns them unchanged; read_downloads lowers them when it
// fills the plan.
std::optional<std::string> hex_of_length(const std::optional<std::string>& text, std::size_t digits) {
    if (!text || text->size() != digits) return std::nullopt;
    const bool hex = std::all_of(text->begin(), text->end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    return hex ? text : std::nullopt;
}

std::optional<std::string> nested_string(const Json& object, std::string_view outer, std::string_view inner) {
    const Json* parent = json::find_member(object, outer);
    return parent ? modrinth::string_member(*parent, inner) : std::nullopt;
}

// Every entry in archive order through the entry check, the cancel flag
// read before each.
Result<void> scan_entries(ZipReader& archive) {
    const std::uint64_t count = archive.entry_count();
    // Tested before the loop, so an oversized archive is refused without walking its entries.
    if (count > kMaxPackEntries) return fail(kTooManyEntriesMessage);
    // One check object serves all entries, so names and sizes are judged across the whole archive
    // and not entry by entry.
    ArchiveCheck check;
    for (std::uint64_t i = 0; i < count; ++i) {
        NOLT_TRY_VOID(check_pack_cancel());
        NOLT_TRY(const ZipEntryInfo entry, archive.entry(i));
        NOLT_TRY_VOID(check_archive_entry(check, entry.name, entry.is_directory, entry.unix_mode, entry.size,
                                          kMaxPackEntryBytes, kMaxPackUnpackedBytes));
    }
    return {};
}

Result<Json> read_index(ZipReader& archive) {
    const auto index = archive.find(kIndexName);
    if (!index) return fail(kNoIndexMessage);
    const auto entry = archive.entry(*index);
    if (!entry) return fail(kNoIndexMessage);
    // The declared size gives the specific message early; read_capped gets the same cap again, so
    // the read does not depend on that declaration.
    if (entry->size > kMaxPackIndexBytes) return fail(kIndexTooLargeMessage);
    NOLT_TRY(const std::string bytes, archive.read_capped(*index, kMaxPackIndexBytes));
    return json::parse(bytes);
}

// The plan is written after the last test, so a refused header leaves it untouched.
Result<void> read_header(const Json& index, PackPlan& plan) {
    const Json* format = json::find_member(index, "formatVersion");
    // as_unsigned may give no value, and an empty optional differs from 1, so a text or negative
    // formatVersion is refused as well.
    if (!format || json::as_unsigned(*format) != 1u || !modrinth::text_member_is(index, "game", "minecraft"))
        return fail(kBadFormatMessage);
    const Json* dependencies = json::find_member(index, "dependencies");
    if (!dependencies || !dependencies->is_object()) return fail(kNoDependenciesMessage);
    // Exactly two members, and both are looked up below, so no second loader or other requirement
    // can be present unnoticed. A pack with "minecraft", "fabric-loader" and a third entry fails
    // here.
    if (dependencies->size() != 2) return fail(kNotFabricPackMessage);
    const auto game = modrinth::string_member(*dependencies, "minecraft");
    if (!game || !is_supported_game_version(*game)) return fail(kBadGameMessage);
    const auto loader = as_pack_loader_version(modrinth::string_member(*dependencies, "fabric-loader"));
    if (!loader) return fail(kBadLoaderMessage);
    const auto name = as_pack_name(modrinth::string_member(index, "name"));
    if (!name) return fail(kNoNameMessage);
    // Cut by characters, not bytes, so a multi-byte letter is not split.
    plan.name = first_scalars(*name, kPlanNameChars);
    plan.game = *game;
    plan.fabric_version = *loader;
    return {};
}

// The index's "files": what to download, and the lower-cased paths taken.
Result<std::set<std::string>> read_downloads(const Json& index, PackPlan& plan) {
    const Json* files = json::find_member(index, "files");
    // A missing or malformed list fails with the same message as one that is too long; an empty
    // list is accepted.
    if (!files || !files->is_array() || files->size() > kMaxPackFiles) return fail(kTooManyFilesMessage);
    std::set<std::string> taken;
    for (const Json& file : *files) {
        // A file without "env" is treated as required. Skipped files are counted but not checked
        // further, and their paths are not taken, so an override may use them.
        if (const Json* env = json::find_member(file, "env")) {
            const auto client = modrinth::string_member(*env, "client");
            if (client == "unsupported") {
                ++plan.skipped_server;
                continue;
            }
            if (client == "optional") {
                ++plan.skipped_optional;
                continue;
            }
            // An "env" without a "client" text also ends here, since an empty optional equals none
            // of the three words.
            if (client != "required") return fail(kBadEnvMessage);
        }
        const auto path = modrinth::string_member(file, "path");
        if (!path || !check_pack_relative_path(*path)) return fail(kBadFilePathMessage);
        // "mods/A.jar" and "mods/a.jar" collide: on a file system that ignores case they would be
        // one file.
        if (!taken.insert(unicode_lower(*path)).second) return fail(kFilePathCollisionMessage);
        const Json* size_value = json::find_member(file, "fileSize");
        const auto size = size_value ? json::as_unsigned(*size_value) : std::nullopt;
        if (!size || *size == 0 || *size > kMaxPackFileBytes) return fail(kFileSizeMessage);
        // The addition cannot wrap: the sum so far is within its cap, and the size was just
        // limited to kMaxPackFileBytes.
        plan.download_bytes += *size;
        if (plan.download_bytes > kMaxPackDownloadBytes) return fail(kDownloadSumMessage);
        const Json* downloads = json::find_member(file, "downloads");
        const auto url = downloads && downloads->is_array() && downloads->size() <= kMaxDownloadUrls
                             ? pick_cdn_download_url(*downloads)
                             : std::nullopt;
        // Covers a missing list, one with more than kMaxDownloadUrls entries, and one where no URL
        // has the accepted form.
        if (!url) return fail(kForeignSourceMessage);
        const auto sha512 = as_sha512_hex(nested_string(file, "hashes", "sha512"));
        if (!sha512) return fail(kFileSha512Message);
        const auto sha1 = as_sha1_hex(nested_string(file, "hashes", "sha1"));
        if (!sha1) return fail(kFileSha1Message);
        plan.download_files.push_back({*path, *url, ascii_lower(*sha1), ascii_lower(*sha512), *size});
    }
    plan.required = plan.download_files.size();
    return taken;
}

// The two passes over the archive: "overrides/" first, then
// "client-overrides/", whose files replace those of the first.
Result<void> read_overrides(ZipReader& archive, const std::set<std::string>& download_paths, PackPlan& plan) {
    std::map<std::string, OverrideFile> kept;  // by lower-cased path
    // Counts what is read in both passes, replaced files included. With 100 bytes in
    // "overrides/config/a.txt" and 60 in "client-overrides/config/a.txt", read_sum ends at 160
    // while plan.override_bytes is 60.
    std::uint64_t read_sum = 0;
    const std::uint64_t count = archive.entry_count();
    // The order carries the meaning: the later pass overwrites entries of kept, so swapping the
    // prefixes would let the general files win.
    for (const std::string_view prefix : {std::string_view("overrides/"), std::string_view("client-overrides/")}) {
        // Fresh for each pass: the same path twice under one prefix is a collision, while the same
        // path under both prefixes is a replacement.
        std::set<std::string> seen;
        for (std::uint64_t i = 0; i < count; ++i) {
            NOLT_TRY(const ZipEntryInfo entry, archive.entry(i));
            if (entry.is_directory || !entry.name.starts_with(prefix)) continue;
            std::string path = entry.name.substr(prefix.size());
            const bool regular = !entry.unix_mode || (*entry.unix_mode & kNonRegularModeBits) == 0;
            if (!check_pack_relative_path(path) || !regular)
                return fail(fill_template(kBadOverrideMessage, {first_scalars(path, kShownOverridePathChars)}));
            std::string lower = unicode_lower(path);
            // Both sides are lower-cased, so an override cannot replace a downloaded file by
            // differing in case.
            if (download_paths.contains(lower) || !seen.insert(lower).second) return fail(kOverrideCollisionMessage);
            // Sum and entry size are tested on the declared sizes before the content is read,
            // which bounds the memory used. The overflow test keeps a huge declared size from
            // wrapping the sum.
            if (__builtin_add_overflow(read_sum, entry.size, &read_sum) || read_sum > kMaxPackOverrideBytes)
                return fail(kOverrideSumMessage);
            if (entry.size > kMaxPackEntryBytes) return fail(kOverrideTooLargeMessage);
            NOLT_TRY(std::string bytes, archive.read_capped(i, entry.size));
            // The cap above stops a longer entry; this catches one that yields fewer bytes than
            // declared.
            if (bytes.size() != entry.size) return fail(kOverrideShortMessage);
            // Path and content are replaced together, so the spelling of the later pass is the one
            // kept.
            kept[std::move(lower)] = OverrideFile{std::move(path), std::move(bytes)};
        }
    }
    // Runs after both passes, so just the surviving files are counted and moved into the plan, in
    // order of their lower-cased paths.
    for (auto& [lower, file] : kept) {
        plan.override_bytes += file.bytes.size();
        plan.override_files.push_back(std::move(file));
    }
    plan.overrides = plan.override_files.size();
    return {};
}

// Every target together: no file may land on another's folder, and the
// total stays within the cap.
Result<void> check_targets(PackPlan& plan) {
    // A new check, because the earlier one saw archive names with their prefixes and no downloads.
    // Only here does a download "resourcepacks/x.zip" meet an override
    // "resourcepacks/x.zip/a.txt", which needs a folder of the same name.
    ArchiveCheck check;
    for (const auto& file : plan.download_files)
        NOLT_TRY_VOID(check_archive_entry(check, file.path, false, std::nullopt, file.size, kMaxPackFileBytes,
                                          kMaxPackTargetBytes));
    for (const auto& file : plan.override_files)
        NOLT_TRY_VOID(check_archive_entry(check, file.path, false, std::nullopt, file.bytes.size(),
                                          kMaxPackFileBytes, kMaxPackTargetBytes));
    for (const auto& file : plan.download_files) plan.files.push_back(file.path);
    for (const auto& file : plan.override_files) plan.files.push_back(file.path);
    // Byte order, so upper-case letters come before lower-case ones.
    std::stable_sort(plan.files.begin(), plan.files.end());
    return {};
}

}  // namespace

// A .mrpack file flagged "primary" wins wherever it stands; otherwise the first .mrpack is taken,
// and null means there is none. With a.mrpack, b.zip (primary) and c.mrpack (primary), the result
// is c.mrpack. The pointer leads into files and must not outlive it.
const Json* pick_pack_archive(const Json& files) {
    if (!files.is_array()) return nullptr;
    const Json* fallback = nullptr;
    for (const Json& file : files) {
        if (!file.is_object()) continue;
        const Json* name = json::find_member(file, "filename");
        if (!name || !ends_with_ascii_lower(*name, ".mrpack")) continue;
        if (modrinth::json_flag(file, "primary")) return &file;
        if (!fallback) fallback = &file;
    }
    return fallback;
}

// Decides where a pack may write: options.txt at the top, or a file of a permitted kind below one
// of five folders. Used for index paths and for override paths after their prefix is removed.
bool check_pack_relative_path(std::string_view path) {
    if (path.size() > kMaxTargetPathBytes) return false;
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        // Without a further slash the count is npos, and substr takes the rest as the last
        // segment.
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!is_safe_file_name(segment) || segment == "." || segment == ".." ||
            segment.size() > kMaxTargetSegmentBytes)
            return false;
        segments.push_back(segment);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // The one target allowed without a folder, in exactly this spelling; the segment rules above
    // have already been applied to it.
    if (path == "options.txt") return true;
    if (segments.size() < 2 || segments.size() > 12) return false;
    const std::string file = ascii_lower(segments.back());
    const std::size_t dot = file.rfind('.');
    // A name without a dot is compared as a whole; for "a.tar.json" the text after the last dot,
    // "json", counts.
    const std::string_view extension = dot == std::string::npos ? std::string_view(file) : std::string_view(file).substr(dot + 1);
    const bool allowed = std::find(kConfigExtensions.begin(), kConfigExtensions.end(), extension) != kConfigExtensions.end();
    // Taken from the original path, so folder names are case-sensitive while extensions are not:
    // "mods/a.JAR" passes, "Mods/a.jar" does not.
    const std::string_view first = segments.front();
    // Jars must lie directly in mods; "mods/sub/a.jar" has three segments and is refused.
    if (first == "mods") return segments.size() == 2 && file.ends_with(".jar");
    if (first == "config" || first == "defaultconfigs") return allowed;
    if (first == "resourcepacks" || first == "shaderpacks") return file.ends_with(".zip") || allowed;
    return false;
}

// Returns the first URL that meets the rules, as written in the index; unsuitable elements are
// passed over and do not fail the list.
std::optional<std::string> pick_cdn_download_url(const Json& downloads) {
    if (!downloads.is_array()) return std::nullopt;
    for (const Json& element : downloads) {
        if (!element.is_string()) continue;
        const auto& text = element.get_ref<const std::string&>();
        if (text.size() > kMaxDownloadUrlBytes) continue;
        const auto url = parse_url(text);
        if (!url || !modrinth::is_plain_cdn_url(*url)) continue;
        const auto& segments = url->path;
        // The path must be data, a project id, versions, a version id and a file name: five
        // segments, no more.
        if (segments.size() != 5 || segments[0] != "data" || !modrinth::is_modrinth_id(segments[1]) ||
            segments[2] != "versions" || !modrinth::is_modrinth_id(segments[3]) || segments[4].empty())
            continue;
        const std::string file = ascii_lower(segments[4]);
        // An encoded slash or backslash would hide a further path segment inside the file name.
        // Lower-casing first catches "%2F" and "%5C" too.
        if (file.find("%2f") != std::string::npos || file.find("%5c") != std::string::npos) continue;
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> as_sha512_hex(const std::optional<std::string>& text) { return hex_of_length(text, 128); }
std::optional<std::string> as_sha1_hex(const std::optional<std::string>& text) { return hex_of_length(text, 40); }

// Accepts three runs of digits joined by dots. "0.15.11" ends with two dots and an open run;
// "0.15" has one dot, "0.15." ends without a run, and "0..1" stops at its second dot. Suffixes
// such as "-beta" are refused.
std::optional<std::string> as_pack_loader_version(const std::optional<std::string>& text) {
    if (!text || text->size() > kMaxLoaderVersionBytes) return std::nullopt;
    int dots = 0;
    bool run = false;  // digits since the last dot
    for (const char c : *text) {
        if (c == '.') {
            if (!run) return std::nullopt;
            ++dots;
            run = false;
        } else if (c >= '0' && c <= '9') {
            run = true;
        } else {
            return std::nullopt;
        }
    }
    return dots == 2 && run ? text : std::nullopt;
}

// A name needs at least one character that is not white space and may hold no control characters;
// an empty text therefore gives nullopt.
std::optional<std::string> as_pack_name(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    const auto length = static_cast<int32_t>(text->size());
    bool visible = false;
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        // The macro moves at past the sequence it reads, which is why the loop header has no step.
        U8_NEXT(bytes, at, length, c);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::nullopt;  // also a broken sequence (< 0)
        if (!u_isUWhiteSpace(c)) visible = true;
    }
    return visible ? text : std::nullopt;
}

// The whole entry list is scanned before the index or any override content is read. Downloads
// precede overrides because their paths are the ones overrides must avoid, and check_targets needs
// both lists complete.
Result<PackPlan> plan_pack_archive(std::string_view bytes) {
    NOLT_TRY(ZipReader archive, ZipReader::open(bytes));
    NOLT_TRY_VOID(scan_entries(archive));
    NOLT_TRY(const Json index, read_index(archive));
    PackPlan plan;
    NOLT_TRY_VOID(read_header(index, plan));
    NOLT_TRY(const std::set<std::string> download_paths, read_downloads(index, plan));
    NOLT_TRY_VOID(read_overrides(archive, download_paths, plan));
    NOLT_TRY_VOID(check_targets(plan));
    return plan;
}

}  // namespace nolt::pack_install
