// Fuzzes the readers of the program's own temporary names, which decide what
// a later run may delete: the temporary file names of atomic writes and the
// Java runtime and staging folder names. Names made from the input's numbers
// read back to those numbers; any other text is accepted only in that form.
#include "core/temp_sibling.hpp"
#include "fuzz_support.hpp"
#include "java_runtime/java_leftovers.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using nolt::fuzz::require;

namespace {

bool digits_only(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto pid = input.ConsumeIntegral<std::uint32_t>();
    const auto nanos = input.ConsumeIntegralInRange<std::uint64_t>(0, 9'999'999'999'999'999'999ull);
    const auto counter = input.ConsumeIntegralInRange<std::uint64_t>(0, 9'999'999'999'999'999'999ull);
    const auto millis = input.ConsumeIntegralInRange<std::uint64_t>(0, 9'999'999'999'999'999'999ull);
    const std::string stem = input.ConsumeRandomLengthString(64);
    const std::string rest = input.ConsumeRemainingBytesAsString();

    // Made names read back.
    if (!stem.empty()) {
        const std::string made = stem + ".nolt-part-" + std::to_string(pid) + "-" + std::to_string(nanos) + "-" +
                                 std::to_string(counter);
        require(nolt::temp_sibling_owner(made) == pid);
    }
    const std::string folder = "jdk-21.0.3+9-" + std::to_string(millis) + "-" + std::to_string(pid);
    const auto parsed = nolt::java_runtime::parse_runtime_folder_name(folder, 21);
    require(parsed && parsed->millis == millis && parsed->pid == pid);
    require(!nolt::java_runtime::parse_runtime_folder_name(folder, 17));

    // Any text: accepted only in the form, with the numbers it shows.
    if (const auto owner = nolt::temp_sibling_owner(rest)) {
        const std::size_t marker = rest.rfind(".nolt-part-");
        require(marker != std::string::npos && marker > 0);
        const std::string_view tail = std::string_view(rest).substr(marker + std::strlen(".nolt-part-"));
        const std::size_t a = tail.find('-');
        const std::size_t b = tail.find('-', a + 1);
        require(a != std::string_view::npos && b != std::string_view::npos && tail.find('-', b + 1) == std::string_view::npos);
        require(digits_only(tail.substr(0, a)) && digits_only(tail.substr(a + 1, b - a - 1)) && digits_only(tail.substr(b + 1)));
        require(std::stoull(std::string(tail.substr(0, a))) == *owner);
    }
    for (const int major : {8, 17, 21}) {
        if (const auto name = nolt::java_runtime::parse_runtime_folder_name(rest, major)) {
            const std::size_t b = rest.rfind('-');
            const std::size_t a = rest.rfind('-', b - 1);
            require(a != std::string::npos && a > 0 && digits_only(std::string_view(rest).substr(a + 1, b - a - 1)) &&
                    digits_only(std::string_view(rest).substr(b + 1)));
            require(std::stoull(rest.substr(a + 1, b - a - 1)) == name->millis && std::stoull(rest.substr(b + 1)) == name->pid);
        }
    }
    return 0;
}
