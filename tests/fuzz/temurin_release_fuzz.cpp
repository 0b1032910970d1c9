// Fuzzes the choice of a Temurin package from an Adoptium answer, and the
// release-name and version rules it rests on. A chosen package belongs to the
// asked major, lies on the expected host over https, and carries a SHA-256 and
// a size within the cap, for each target system.
#include "core/json.hpp"
#include "fuzz_support.hpp"
#include "java_runtime/temurin_release.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using nolt::fuzz::require;
using namespace nolt::java_runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto major = parse_temurin_release_name(text)) require(*major == 8 || *major == 17 || *major == 21);
    for (const int major : {8, 17, 21}) (void)is_valid_java_version_text(text, major);

    const auto answer = nolt::json::parse(text);
    if (!answer) return 0;
    for (const auto* target : {&nolt::platform::kWindowsX64, &nolt::platform::kLinuxX64}) {
        for (const int major : {8, 17, 21}) {
            const auto package = select_temurin_asset(*answer, major, "github.com", *target);
            if (!package) continue;
            require(parse_temurin_release_name(package->release_name) == major);
            require(is_valid_java_version_text(package->openjdk_version, major));
            require(package->link.starts_with("https://github.com/"));
            require(package->checksum.size() == 64 &&
                    package->checksum.find_first_not_of("0123456789abcdef") == std::string::npos);
            require(package->size >= 1 && package->size <= kMaxTemurinPackageBytes);
            require(!package->name.empty() && package->name.find('/') == std::string::npos);
        }
    }
    return 0;
}
