// Fuzzes the archive entry check over whole sequences of entries: an archive
// that passes can be unpacked without leaving its folder, without one entry
// landing on another, and within its size budgets.
#include "core/archive_check.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <set>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Names are built mostly from a small alphabet, so collisions, case pairs,
// separators and device names come up often.
std::string next_name(FuzzedDataProvider& in) {
    static const char* const kPieces[] = {"a", "A", "b", "dir", "DIR", "/", "/", "\\", ".", "..", " ", "con",
                                          "\xC3\xA4", "\xC3\x84", "\xCE\xA3", "\xCF\x83", "\xCF\x82", "\xC4\xB0",
                                          "i", "I", "\xCC\x87", "x.txt", "COM\xC2\xB9", ":"};
    std::string name;
    const std::size_t parts = in.ConsumeIntegralInRange<std::size_t>(0, 40);
    for (std::size_t i = 0; i < parts && in.remaining_bytes() > 0; ++i) {
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) {
            name += in.ConsumeRandomLengthString(24);
        } else {
            name += kPieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
        }
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint64_t max_entry = in.ConsumeIntegral<std::uint64_t>();
    const std::uint64_t max_total = in.ConsumeIntegral<std::uint64_t>();
    nolt::ArchiveCheck check;
    std::set<std::string> accepted;
    std::uint64_t accepted_total = 0;
    while (in.remaining_bytes() > 0) {
        const std::string name = next_name(in);
        const bool is_directory = nolt::is_archive_directory_name(name);
        std::optional<std::uint32_t> mode;
        if (in.ConsumeBool()) {
            mode = nolt::archive_unix_mode(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint32_t>());
        }
        const std::uint64_t entry_size =
            in.ConsumeBool() ? in.ConsumeIntegral<std::uint64_t>() : in.ConsumeIntegralInRange<std::uint64_t>(0, 64);
        const std::uint64_t total_before = check.unpacked_total;
        auto result = nolt::check_archive_entry(check, name, is_directory, mode, entry_size, max_entry, max_total);
        require(check.unpacked_total >= total_before);
        require(check.unpacked_total <= max_total);
        if (!result) break;  // callers abandon the archive at the first failure

        std::string stored = name;
        if (is_directory && stored.ends_with('/')) stored.pop_back();
        require(!stored.empty() && stored.size() <= 512);
        require(!stored.starts_with('/') && stored.find("//") == std::string::npos);
        require(stored.find('\\') == std::string::npos && stored.find(':') == std::string::npos);
        require(stored != ".." && !stored.starts_with("../") && stored.find("/../") == std::string::npos &&
                !stored.ends_with("/.."));
        require(!is_directory || entry_size == 0);
        require(entry_size <= max_entry);
        require(accepted.insert(stored).second);  // never the same path twice
        accepted_total += entry_size;
        require(accepted_total == check.unpacked_total);
    }
    return 0;
}
