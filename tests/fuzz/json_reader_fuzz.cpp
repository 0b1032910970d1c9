// Fuzzes the strict JSON reader against the library's own parser: whatever
// it accepts the library reads to the same value, the value written out reads
// back to itself, and what the library refuses it refuses too. Nesting beyond
// the cap and duplicate keys (when refused) are its only extra refusals.
#include "core/json.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using nolt::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto library = nlohmann::json::parse(text, nullptr, false);
    for (const bool refuse_duplicates : {false, true}) {
        const auto ours = nolt::json::parse(text, {.refuse_duplicate_keys = refuse_duplicates, .max_depth = 32});
        if (library.is_discarded()) {
            require(!ours);
            continue;
        }
        if (!ours) {
            // Worded with its place, and only for the reader's own rules.
            require(ours.error().find(" at line ") != std::string::npos);
            require(ours.error().find("recursion limit exceeded") != std::string::npos ||
                    ours.error().find("duplicate key") != std::string::npos);
            continue;
        }
        // Without refusals the last of duplicate keys wins in both.
        require(*ours == library);
        const std::string written = ours->dump();
        const auto again = nolt::json::parse(written, {.max_depth = 33});
        require(again && *again == *ours);
    }
    return 0;
}
