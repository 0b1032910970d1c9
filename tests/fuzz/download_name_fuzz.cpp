// Fuzzes the name a saved page file gets: always a safe file name within the
// length that leaves room for a counter, taken from the offered name's last
// piece, and stable when given again.
#include "app/download_name.hpp"
#include "core/safe_name.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using nolt::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view offered(reinterpret_cast<const char*>(data), size);
    const std::string name = nolt::app::safe_download_name(offered);
    require(!name.empty() && name.size() <= nolt::kMaxSegmentBytes - 8);
    require(nolt::is_safe_file_name(name));
    require(name.find_first_of("/\\") == std::string::npos);
    require(nolt::app::safe_download_name(name) == name);
    return 0;
}
