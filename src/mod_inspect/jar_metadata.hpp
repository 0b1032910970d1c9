// The loader metadata of one mod JAR: which loader formats it carries and, from
// its fabric.mod.json, what it is, needs, provides and declares broken, with the
// JARs it nests read the same way. Every read is capped; nothing is run.
#pragma once
#include "core/result.hpp"
#include "core/zip_reader.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::mod_inspect {

inline constexpr std::uint64_t kMaxJarEntries = 12'000;
inline constexpr std::uint64_t kMaxMetadataBytes = 131'072;
inline constexpr std::uint64_t kMaxNestedJarBytes = 16'777'216;
inline constexpr std::uint64_t kNestedBytesPerRequest = 67'108'864;
inline constexpr int kNestedReadsPerRequest = 64;
inline constexpr int kMaxNestedDepth = 3;

struct ModMetadata {
    std::string file;
    std::vector<std::string> loaders;
    std::optional<std::string> id;
    std::optional<std::string> version;
    std::vector<std::string> provides;
    std::vector<std::string> required;
    std::vector<std::string> breaks;
    std::optional<std::string> minecraft;
    bool nested = false;
    bool unreadable = false;
    std::optional<std::string> name;
    std::map<std::string, std::vector<std::string>> requirements;
    std::vector<ModMetadata> nested_mods;
    bool nested_incomplete = false;
};

// What one request may still read of nested JARs.
struct NestedBudget {
    std::uint64_t bytes_left = kNestedBytesPerRequest;
    int reads = 0;
};

// Fills `record` from an open top-level JAR; fails where the JAR is unreadable
// (fields found before the failure stay).
Result<void> read_jar_metadata(ZipReader& archive, ModMetadata& record, NestedBudget& budget);

// The same for a nested JAR held in memory, `depth` levels below the top (1 to 3).
Result<void> read_nested_jar_metadata(std::string bytes, ModMetadata& record, NestedBudget& budget, int depth);

// The fields of a parsed fabric.mod.json.
void read_fabric_fields(const nlohmann::json& document, ModMetadata& record);

// The bytes of entry `name` (names that are not UTF-8 read as code page 437),
// none when absent; fails for a folder entry, one declared or found larger
// than `limit`, or one that cannot be read.
Result<std::optional<std::string>> read_archive_entry_capped(ZipReader& archive, std::string_view name, std::uint64_t limit);

// The record as the command reports it, keys in their fixed order.
nlohmann::ordered_json mod_metadata_json(const ModMetadata& record);

}  // namespace nolt::mod_inspect
