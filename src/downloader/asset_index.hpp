// The objects an asset index lists, read straight from its bytes: a release's
// index holds thousands of them, and building the whole document first cost
// as much as reading it. What is kept per object is what the plan checks.
#pragma once
#include "core/result.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolt::downloader {

struct AssetObject {
    std::string name;
    // The object's "hash" and "size" members as given (a container keeps only
    // its kind), or nothing when the member is missing or the object is no
    // JSON object.
    std::optional<nlohmann::json> hash;
    std::optional<nlohmann::json> size;

    bool operator==(const AssetObject&) const = default;
};

struct AssetIndex {
    // In ascending byte order of the names; a name met twice keeps its last
    // entry. Nothing when the index is no object or its "objects" member is
    // missing or no object.
    std::optional<std::vector<AssetObject>> objects;

    bool operator==(const AssetIndex&) const = default;
};

// The index read from its bytes by the strict reader's rules: the same faults,
// worded and placed as json::parse words them.
Result<AssetIndex> read_asset_index(std::string_view bytes);

// The same from a document already read.
AssetIndex asset_index_of(const nlohmann::json& index);

}  // namespace nolt::downloader
