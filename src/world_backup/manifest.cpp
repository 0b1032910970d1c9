/*
 * Converts backup manifests to and from JSON and judges whether one is acceptable. Reading takes
 * two steps: parse_manifest checks only the shape and number ranges, and check_manifest then
 * applies the rules on identity, limits, order and paths, so a parsed manifest must not be relied
 * on before the second step. The writer and the decoders share key names but no table, so a
 * renamed or added field has to change in both.
 */
#include "world_backup/manifest.hpp"

#include "core/json.hpp"
#include "world_backup/limits.hpp"
#include "world_backup/path_rules.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace nolt::world_backup {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;

constexpr std::string_view kBackupIdPrefix = "save-";
// Five bytes of prefix and 32 hex digits: 5 + 32 = 37.
constexpr std::size_t kBackupIdBytes = 37;
constexpr std::size_t kMaxVersionBytes = 256;
constexpr std::size_t kMaxLoaderBytes = 64;
// A SHA-256 digest has 32 bytes, written as two digits each.
constexpr std::size_t kSha256Digits = 64;
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Upper-case digits are refused, so one value has just one accepted spelling.
bool is_lower_hex_digits(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The members of a record, from an object (any order, others skipped) or an
// array of exactly its values in order.
template <std::size_t N>
Result<std::array<const Json*, N>> record_fields(const Json& value, const std::array<const char*, N>& keys,
                                                 std::string_view record) {
    // The pointers borrow from `value`, which must outlive the returned array.
    std::array<const Json*, N> fields{};
    if (value.is_array()) {
        if (value.size() != N) {
            return fail("invalid length " + std::to_string(value.size()) + ", expected struct " + std::string(record) +
                        " with " + std::to_string(N) + " elements");
        }
        // In the array form position alone decides the meaning, so the order of `keys` is part of
        // the format.
        for (std::size_t i = 0; i < N; ++i) fields[i] = &value[i];
        return fields;
    }
    if (!value.is_object()) return fail(json::type_mismatch(value, "struct " + std::string(record)));
    for (std::size_t i = 0; i < N; ++i) {
        // The first missing key, in the order of `keys`, is the one reported.
        fields[i] = json::find_member(value, keys[i]);
        if (fields[i] == nullptr) return fail(std::string("missing field `") + keys[i] + "`");
    }
    return fields;
}

Result<const Json*> expect_sequence(const Json& value) {
    if (!value.is_array()) return fail(json::type_mismatch(value, "a sequence"));
    return &value;
}

Result<Summary> decode_summary(const Json& value) {
    // The indexes below follow this key order; moving a key here means renumbering them.
    NOLT_TRY(const auto f, record_fields<6>(value, {"id", "createdMs", "version", "loader", "files", "bytes"}, "Summary"));
    Summary summary;
    NOLT_TRY(summary.id, json::expect_string(*f[0]));
    NOLT_TRY(summary.created_ms, json::expect_unsigned(*f[1], kU64Max, "u64"));
    NOLT_TRY(summary.version, json::expect_string(*f[2]));
    NOLT_TRY(summary.loader, json::expect_string(*f[3]));
    NOLT_TRY(summary.files, json::expect_unsigned(*f[4], kU64Max, "u64"));
    NOLT_TRY(summary.bytes, json::expect_unsigned(*f[5], kU64Max, "u64"));
    return summary;
}

Result<Entry> decode_entry(const Json& value) {
    NOLT_TRY(const auto f, record_fields<3>(value, {"path", "bytes", "sha256"}, "Entry"));
    Entry entry;
    NOLT_TRY(entry.path, json::expect_string(*f[0]));
    NOLT_TRY(entry.bytes, json::expect_unsigned(*f[1], kU64Max, "u64"));
    NOLT_TRY(entry.sha256, json::expect_string(*f[2]));
    return entry;
}

Result<Manifest> decode_manifest(const Json& value) {
    NOLT_TRY(const auto f,
             record_fields<5>(value, {"format", "instance", "summary", "directories", "files"}, "Manifest"));
    Manifest manifest;
    // The range is checked before the narrowing cast: 256 is refused here, where the cast alone
    // would make it 0.
    NOLT_TRY(const auto format, json::expect_unsigned(*f[0], std::numeric_limits<std::uint8_t>::max(), "u8"));
    manifest.format = static_cast<std::uint8_t>(format);
    NOLT_TRY(manifest.instance, json::expect_string(*f[1]));
    NOLT_TRY(manifest.summary, decode_summary(*f[2]));
    NOLT_TRY(const Json* directories, expect_sequence(*f[3]));
    // The first element that is not a string ends the decoding, and no partial manifest is
    // returned.
    for (const Json& directory : *directories) {
        NOLT_TRY(manifest.directories.emplace_back(), json::expect_string(directory));
    }
    NOLT_TRY(const Json* files, expect_sequence(*f[4]));
    for (const Json& file : *files) {
        NOLT_TRY(manifest.files.emplace_back(), decode_entry(file));
    }
    return manifest;
}

// Comparing neighbours is enough, since the order is transitive. Strictness also rules out
// duplicates: a, b, b fails at index 2, where b < b is false. Lists of zero or one item pass.
template <class T, class Key>
bool strictly_ascending(const std::vector<T>& items, Key key) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!(key(items[i - 1]) < key(items[i]))) return false;
    }
    return true;
}

}  // namespace

// The length and prefix tests run first, so the substr that follows stays in range and has exactly
// 32 characters left to check.
bool is_backup_id(std::string_view text) {
    return text.size() == kBackupIdBytes && text.starts_with(kBackupIdPrefix) &&
           is_lower_hex_digits(text.substr(kBackupIdPrefix.size()), kBackupIdBytes - kBackupIdPrefix.size());
}

// The ordered type keeps the members in the order given here. The same record serves the backup
// list and the manifest, so a change shows in both.
Ordered summary_to_json(const Summary& summary) {
    return Ordered{{"id", summary.id},           {"createdMs", summary.created_ms}, {"version", summary.version},
                   {"loader", summary.loader},   {"files", summary.files},          {"bytes", summary.bytes}};
}

// Gives compact JSON on one line, as the indent of -1 asks for. The size limit is left to the
// caller.
std::string manifest_to_json(const Manifest& manifest) {
    Ordered files = Ordered::array();
    for (const Entry& entry : manifest.files) {
        files.push_back(Ordered{{"path", entry.path}, {"bytes", entry.bytes}, {"sha256", entry.sha256}});
    }
    const Ordered document{{"format", manifest.format},
                           {"instance", manifest.instance},
                           {"summary", summary_to_json(manifest.summary)},
                           {"directories", manifest.directories},
                           {"files", std::move(files)}};
    // Texts come from checked UTF-8 names and profiles; a stray byte is
    // replaced rather than thrown over.
    return document.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

// Repeated keys are refused, so a record cannot carry two values of which a reader would have to
// pick one.
Result<Manifest> parse_manifest(std::string_view bytes) {
    NOLT_TRY(const Json value, json::parse(bytes, {.refuse_duplicate_keys = true}));
    // On a decoding fault, the place is the offset just past the last non-blank byte: for `[] `
    // that byte is at index 1, so the offset is 2.
    auto manifest = decode_manifest(value);
    // Placed where the value ends, as the reader places its own faults.
    if (!manifest) return fail(manifest.error() + json::place(bytes, bytes.find_last_not_of(" \t\r\n") + 1));
    return manifest;
}

// `instance` and `backup_id` are what the caller expects, so a manifest moved under another
// instance or id is refused even if it is otherwise well formed.
Result<void> check_manifest(const Manifest& manifest, std::string_view instance, std::string_view backup_id) {
    const Summary& summary = manifest.summary;
    // The tests short-circuit from left to right: the entry limit is settled before the lists are
    // walked, which bounds the work on a huge manifest. Folders and files share that limit, so
    // 30,000 of each make 60,000 and fail against 50,000. Each list must ascend on its own; no
    // order is required between them.
    const bool valid =
        manifest.format == kManifestFormat && manifest.instance == instance && summary.id.size() == kBackupIdBytes &&
        summary.id == backup_id && summary.files == manifest.files.size() &&
        manifest.directories.size() + manifest.files.size() <= kMaxEntries && summary.bytes <= kMaxBackupBytes &&
        summary.version.size() <= kMaxVersionBytes && summary.loader.size() <= kMaxLoaderBytes &&
        std::all_of(manifest.directories.begin(), manifest.directories.end(),
                    [](const std::string& path) { return is_valid_backup_path(path); }) &&
        strictly_ascending(manifest.directories, [](const std::string& path) -> const std::string& { return path; }) &&
        strictly_ascending(manifest.files, [](const Entry& entry) -> const std::string& { return entry.path; }) &&
        std::all_of(manifest.files.begin(), manifest.files.end(), [](const Entry& entry) {
            return is_valid_backup_path(entry.path) && entry.bytes <= kMaxBackupBytes &&
                   is_lower_hex_digits(entry.sha256, kSha256Digits);
        });
    // One message covers all the rules, so the caller does not learn which of them failed.
    if (!valid) return fail(kBadManifestMessage);
    return {};
}

}  // namespace nolt::world_backup
