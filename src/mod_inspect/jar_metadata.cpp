/*
 * Reads what a mod jar says about itself into a record and turns that record into JSON. The Fabric
 * file is read first, then the Quilt file, and the Forge and NeoForge files are only looked for.
 * Jars listed by the Fabric file are opened in memory and read by the same steps one level deeper,
 * all drawing on one budget. A fault in the outer jar is returned as an error, while a fault in a
 * nested jar is noted in flags and the reading goes on.
 */
#include "mod_inspect/jar_metadata.hpp"

#include "core/safe_name.hpp"

#include <algorithm>

namespace nolt::mod_inspect {
namespace {

using nlohmann::json;

constexpr const char* kUnreadable = "unreadable";
// Limits accepted entries, in the id lists and in `provides`.
constexpr std::size_t kMaxListEntries = 128;
// Limits the array elements looked at, including those that are then dropped.
constexpr std::size_t kRangeElements = 16;
constexpr std::size_t kMaxNestedPath = 512;

// A JSON string of 1 to `limit` bytes without control characters.
std::optional<std::string> bounded_text(const json& value, std::size_t limit) {
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    // Text over the limit is refused, not cut short.
    if (text.empty() || text.size() > limit) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        // U+0080 to U+009F are written C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return std::nullopt;
    }
    return text;
}

// Upper case is refused, not converted: "sodium-extra" passes and "Sodium" does not.
bool is_mod_id(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    });
}

std::optional<std::string> mod_id(const json& value) {
    auto text = bounded_text(value, 64);
    if (text && is_mod_id(*text)) return text;
    return std::nullopt;
}

// A missing key, a null value and a non-object all read as null, which then fails the callers'
// type tests. The null is static because a reference to it is returned.
const json& member(const json& object, const char* key) {
    static const json kNull;
    if (!object.is_object()) return kNull;
    const auto found = object.find(key);
    return found == object.end() ? kNull : *found;
}

// Keys of an object (nlohmann::json keeps them in ascending byte order) that
// pass the mod id rule and `accept`, at most 128.
template <class Accept>
std::vector<std::string> id_keys(const json& object, Accept accept) {
    std::vector<std::string> out;
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) {
        // Counts accepted keys, so rejected ones do not use up the limit.
        if (out.size() >= kMaxListEntries) break;
        if (is_mod_id(key) && accept(value)) out.push_back(key);
    }
    return out;
}

// Accepts one range or a list of them. Unusable elements are skipped but still take a place: with
// 20 elements and a bad third one, 15 ranges remain.
std::vector<std::string> range_texts(const json& value) {
    if (auto one = bounded_text(value, 120)) return {*one};
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    for (std::size_t i = 0; i < value.size() && i < kRangeElements; ++i) {
        if (auto text = bounded_text(value[i], 120)) out.push_back(*text);
    }
    return out;
}

Result<json> read_json_entry(ZipReader& archive, const char* name, bool& present) {
    NOLT_TRY(auto bytes, read_archive_entry_capped(archive, name, kMaxMetadataBytes));
    // Written on each successful lookup, so one flag can serve several entries in turn. It tells a
    // missing entry from a document that is itself null.
    present = bytes.has_value();
    if (!bytes) return json();
    // With exceptions turned off, malformed text gives a discarded value, which is turned into an
    // error here.
    auto document = json::parse(*bytes, nullptr, false);
    if (document.is_discarded()) return fail(kUnreadable);
    return document;
}

// Appends a record for each listed jar that can be loaded. One that cannot be loaded sets
// nested_incomplete, and the loop moves on to the next.
void read_nested_jars(ZipReader& archive, const json& document, ModMetadata& record, NestedBudget& budget, int depth) {
    const json& jars = member(document, "jars");
    if (!jars.is_array()) return;
    for (const json& element : jars) {
        if (depth >= kMaxNestedDepth) {
            record.nested_incomplete = true;
            continue;
        }
        const json& file = member(element, "file");
        // The string test must come first, since get_ref throws on another type. The budget is
        // tested here as well, so jars listed after it runs out are not opened.
        const bool readable = file.is_string() && file.get_ref<const std::string&>().size() <= kMaxNestedPath &&
                              budget.reads < kNestedReadsPerRequest && budget.bytes_left > 0 &&
                              !any_bad_segment(file.get_ref<const std::string&>()) &&
                              file.get_ref<const std::string&>().ends_with(".jar");
        if (!readable) {
            record.nested_incomplete = true;
            continue;
        }
        // Counted before the attempt, so a failed read also uses up one of the allowed reads.
        ++budget.reads;
        // The smaller of the two limits applies, so an entry declared larger than the remaining
        // budget is refused.
        auto bytes = read_archive_entry_capped(archive, file.get_ref<const std::string&>(),
                                               std::min(kMaxNestedJarBytes, budget.bytes_left));
        // The first test catches a failed read, the second an entry the archive does not have.
        if (!bytes || !*bytes) {
            record.nested_incomplete = true;
            continue;
        }
        // The size is taken before the bytes are moved away below.
        budget.bytes_left -= (*bytes)->size();
        ModMetadata inner;
        // Nested records carry the file name of the outer jar, not their own path inside it.
        inner.file = record.file;
        // The record is kept even when reading fails, marked unreadable.
        if (!read_nested_jar_metadata(std::move(**bytes), inner, budget, depth + 1)) inner.unreadable = true;
        // Each level passes the flag to the one above, so a gap deep down shows in the outermost
        // record.
        if (inner.unreadable || inner.nested_incomplete) record.nested_incomplete = true;
        record.nested_mods.push_back(std::move(inner));
    }
}

// Runs for the outer jar and for nested ones; depth is 0 for the outer jar. Loaders are listed in
// the fixed order Fabric, Quilt, Forge, NeoForge.
Result<void> read_metadata(ZipReader& archive, ModMetadata& record, NestedBudget& budget, int depth) {
    if (archive.entry_count() > kMaxJarEntries) return fail(kUnreadable);

    bool present = false;
    NOLT_TRY(const json fabric, read_json_entry(archive, "fabric.mod.json", present));
    if (present) {
        record.loaders.push_back("Fabric");
        read_fabric_fields(fabric, record);
        read_nested_jars(archive, fabric, record, budget, depth);
    }
    NOLT_TRY(const json quilt, read_json_entry(archive, "quilt.mod.json", present));
    if (present) {
        record.loaders.push_back("Quilt");
        // Fabric's fields stay when they gave a valid id. Otherwise Quilt's id, version and name
        // replace them, even with empty values.
        if (!record.id) {
            const auto pointer = [&](const char* path) -> const json& {
                static const json kNull;
                const json::json_pointer at(path);
                // at() throws on a missing path, so contains() has to be asked first.
                return quilt.contains(at) ? quilt.at(at) : kNull;
            };
            record.id = mod_id(pointer("/quilt_loader/id"));
            record.version = bounded_text(pointer("/quilt_loader/version"), 100);
            record.name = bounded_text(pointer("/quilt_loader/metadata/name"), 160);
            if (!record.id) record.unreadable = true;
        }
    }
    // These files are not parsed; being present is enough to list the loader. One over the size
    // limit still fails the whole read.
    for (const auto& [name, loader] : {std::pair{"META-INF/mods.toml", "Forge"}, {"META-INF/neoforge.mods.toml", "NeoForge"}}) {
        NOLT_TRY(const auto bytes, read_archive_entry_capped(archive, name, kMaxMetadataBytes));
        if (bytes) record.loaders.push_back(loader);
    }
    return {};
}

}  // namespace

// A missing entry is a success without a value. A directory, an entry over the limit and a failed
// read are errors.
Result<std::optional<std::string>> read_archive_entry_capped(ZipReader& archive, std::string_view name, std::uint64_t limit) {
    const auto index = archive.find(name);
    if (!index) return std::optional<std::string>();
    const auto info = archive.entry(*index);
    if (!info || info->is_directory || info->size > limit) return fail(kUnreadable);
    auto bytes = archive.read_capped(*index, limit);
    if (!bytes) return fail(kUnreadable);
    return std::optional<std::string>(std::move(*bytes));
}

void read_fabric_fields(const json& document, ModMetadata& record) {
    // A document that is not an object sets no field and goes straight to the id test at the end.
    if (document.is_object()) {
        record.id = mod_id(member(document, "id"));
        record.version = bounded_text(member(document, "version"), 100);
        record.name = bounded_text(member(document, "name"), 160);
        const json& depends = member(document, "depends");
        record.required = id_keys(depends, [](const json&) { return true; });
        // These ids are keys of `depends`, so the lookup finds each one. A dependency without a
        // usable range stays in required but gets no entry in requirements.
        for (const auto& id : record.required) {
            auto ranges = range_texts(depends[id]);
            if (!ranges.empty()) record.requirements[id] = std::move(ranges);
        }
        // Only a break on every version, written "*", is recorded; one limited to a range is left
        // out.
        record.breaks = id_keys(member(document, "breaks"), [](const json& value) { return value == "*"; });
        const json& provides = member(document, "provides");
        if (provides.is_array()) {
            for (const json& element : provides) {
                if (record.provides.size() >= kMaxListEntries) break;
                if (auto id = mod_id(element)) record.provides.push_back(*id);
            }
        }
        // Kept only when the range is a single text. An array gives no value here but still
        // reaches requirements.
        record.minecraft = bounded_text(member(depends, "minecraft"), 100);
        const json& jars = member(document, "jars");
        // Says that jars are listed, whether or not they can be read.
        record.nested = jars.is_array() && !jars.empty();
    }
    if (!record.id) record.unreadable = true;
}

Result<void> read_jar_metadata(ZipReader& archive, ModMetadata& record, NestedBudget& budget) {
    return read_metadata(archive, record, budget, 0);
}

// Takes the bytes by value, so they stay alive in this call while the archive is read.
Result<void> read_nested_jar_metadata(std::string bytes, ModMetadata& record, NestedBudget& budget, int depth) {
    auto archive = ZipReader::open(bytes);
    if (!archive) return fail(kUnreadable);
    return read_metadata(*archive, record, budget, depth);
}

// Missing texts become null. Requirements and nested records start as an empty object and array,
// so they are written as {} and [] when there are none. Nested records go through this same
// function.
nlohmann::ordered_json mod_metadata_json(const ModMetadata& record) {
    auto text = [](const std::optional<std::string>& value) { return value ? nlohmann::ordered_json(*value) : nullptr; };
    nlohmann::ordered_json requirements = nlohmann::ordered_json::object();
    for (const auto& [id, ranges] : record.requirements) requirements[id] = ranges;
    nlohmann::ordered_json nested = nlohmann::ordered_json::array();
    for (const auto& inner : record.nested_mods) nested.push_back(mod_metadata_json(inner));
    return {{"file", record.file},         {"loaders", record.loaders},   {"id", text(record.id)},
            {"version", text(record.version)}, {"provides", record.provides}, {"required", record.required},
            {"breaks", record.breaks},     {"minecraft", text(record.minecraft)}, {"nested", record.nested},
            {"unreadable", record.unreadable}, {"name", text(record.name)}, {"requirements", requirements},
            {"nestedMods", nested},        {"nestedIncomplete", record.nested_incomplete}};
}

}  // namespace nolt::mod_inspect
