// Fuzzes the reader of stored instance files: whatever it accepts and the
// field rules pass is written back in the stored form, which reads as the same
// profile and writes as the same bytes; a profile that passes has a usable id.
#include "instance_store/profile.hpp"

#include "core/safe_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nolt::instance_store;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto profile = parse_profile(text);
    if (!profile) {
        require(!profile.error().empty());
        return 0;
    }
    if (!validate_profile(*profile)) return 0;
    require(nolt::is_safe_path_segment(profile->id));
    const std::string stored = profile_to_pretty_json(*profile);
    const auto again = parse_profile(stored);
    require(again && *again == *profile);
    require(profile_to_pretty_json(*again) == stored);
    const auto compact = parse_profile(profile_to_json(*profile).dump());
    require(compact && *compact == *profile);
    return 0;
}
