// Fuzzes the check of `java -version` output: it confirms only a clean exit
// whose output has a line with the major's version marker, and what it
// confirms stays confirmed with more lines around it.
#include "fuzz_support.hpp"
#include "java_runtime/java_version_test.hpp"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using nolt::fuzz::require;
using nolt::java_runtime::java_version_output_confirms;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int exit_code = input.ConsumeIntegralInRange<int>(-2, 3);
    const std::string before = input.ConsumeRandomLengthString(256);
    const std::string output = input.ConsumeRemainingBytesAsString();
    for (const int major : {8, 17, 21}) {
        const bool confirmed = java_version_output_confirms(output, exit_code, major);
        const std::string marker = major == 8 ? "version \"1.8." : "version \"" + std::to_string(major) + ".";
        if (confirmed) {
            require(exit_code == 0);
            require(output.find(marker) != std::string::npos);
            require(java_version_output_confirms(before + "\n" + output + "\nmore", 0, major));
        }
        if (exit_code == 0 && output.find('\n') == std::string::npos && output.find('\r') == std::string::npos) {
            require(confirmed == (output.find(marker) != std::string::npos));
        }
    }
    return 0;
}
