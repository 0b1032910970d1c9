// Fuzzes the shared text helpers against ICU's UTF-8 reading: the validity
// check agrees with ICU, the repair yields valid UTF-8 and leaves valid text
// as it is, the first scalars are a valid prefix, ASCII lower case is
// idempotent and touches only A-Z, decimal numbers read as std::from_chars
// reads them, and a template's first "{}" takes the value.
#include "core/text.hpp"
#include "fuzz_support.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unicode/utf8.h>

using nolt::fuzz::require;

namespace {

// ICU's strict reading: every code point well-formed (no surrogates, no
// overlong forms), and the count of scalars.
bool icu_valid(std::string_view text, std::size_t& scalars) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    scalars = 0;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
        ++scalars;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::string value = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();

    std::size_t scalars = 0;
    const bool valid = icu_valid(text, scalars);
    require(nolt::is_valid_utf8(text) == valid);

    const std::string repaired = nolt::lossy_utf8(text);
    std::size_t repaired_scalars = 0;
    require(icu_valid(repaired, repaired_scalars));
    if (valid) require(repaired == text);

    if (valid) {
        const std::string first = nolt::first_scalars(text, count);
        std::size_t first_count = 0;
        require(text.starts_with(first) && icu_valid(first, first_count) && first_count == std::min(count, scalars));
    }

    const std::string lower = nolt::ascii_lower(text);
    require(lower.size() == text.size() && nolt::ascii_lower(lower) == lower);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        require(lower[i] == ((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c));
    }

    // Decimal numbers as std::from_chars reads them, but digits only.
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const auto parsed = nolt::parse_decimal(text);
    require(parsed.has_value() == (digits && error == std::errc() && end == text.data() + text.size()));
    if (parsed) require(*parsed == number);

    const std::string filled = nolt::fill_template(text, {value});
    const std::size_t hole = text.find("{}");
    if (hole == std::string::npos) {
        require(filled == text);
    } else {
        require(filled == text.substr(0, hole) + value + text.substr(hole + 2));
    }
    return 0;
}
