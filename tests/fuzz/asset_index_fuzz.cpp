// Fuzzes the asset index reader against the document reader: the index read
// straight from its bytes must be exactly what is taken from the whole
// document, and a fault must be the same fault, worded and placed the same.
#include "core/json.hpp"
#include "downloader/asset_index.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using nolt::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto direct = nolt::downloader::read_asset_index(text);
    const auto document = nolt::json::parse(text);
    require(direct.has_value() == document.has_value());
    if (!document) {
        require(direct.error() == document.error());
        return 0;
    }
    require(*direct == nolt::downloader::asset_index_of(*document));
    return 0;
}
