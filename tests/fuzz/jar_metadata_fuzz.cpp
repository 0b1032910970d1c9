// Fuzzes the mod JAR metadata reader on arbitrary archive bytes. Whatever the
// bytes, the reader stays within its caps: lists of at most 128 ids that pass
// the id rule, texts within their byte limits, nesting no deeper than three
// levels, nested reads within the request's budget, and a record that names
// the top-level file throughout.
#include "mod_inspect/jar_metadata.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

using nolt::mod_inspect::ModMetadata;

void require(bool condition) {
    if (!condition) std::abort();
}

bool is_id(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) return false;
    }
    return true;
}

void check(const ModMetadata& record, int depth) {
    require(depth <= nolt::mod_inspect::kMaxNestedDepth);
    require(record.file == "fuzz.jar");
    for (const auto* list : {&record.required, &record.breaks, &record.provides}) {
        require(list->size() <= 128);
        for (const auto& id : *list) require(is_id(id));
    }
    if (record.id) require(is_id(*record.id));
    if (record.version) require(!record.version->empty() && record.version->size() <= 100);
    if (record.name) require(!record.name->empty() && record.name->size() <= 160);
    for (const auto& [id, ranges] : record.requirements) {
        require(std::find(record.required.begin(), record.required.end(), id) != record.required.end());
        require(!ranges.empty() && ranges.size() <= 16);
        for (const auto& range : ranges) require(!range.empty() && range.size() <= 120);
    }
    if (depth == nolt::mod_inspect::kMaxNestedDepth) require(record.nested_mods.empty());
    for (const auto& inner : record.nested_mods) {
        check(inner, depth + 1);
        if (inner.unreadable || inner.nested_incomplete) require(record.nested_incomplete);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    ModMetadata record;
    record.file = "fuzz.jar";
    nolt::mod_inspect::NestedBudget budget;
    const auto ok = nolt::mod_inspect::read_nested_jar_metadata(std::string(reinterpret_cast<const char*>(bytes), size),
                                                                record, budget, 0);
    (void)ok;
    check(record, 0);
    require(budget.reads <= nolt::mod_inspect::kNestedReadsPerRequest);
    require(budget.bytes_left <= nolt::mod_inspect::kNestedBytesPerRequest);
    return 0;
}
