// The remembered-session record as the credential store may hand it back:
// damaged, too long or from another build. Oracles: nothing over 2,560 bytes
// is read, and every field taken agrees with the JSON it came from (`auto`
// only for the value true, an `until` only from a non-negative integer, an
// Xbox id only of at most 24 digits, the renewable form only for the exact
// word).
#include "account/stored_record.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = nolt::account::read_stored_record(text);
    if (!record) return 0;
    if (size > 2560) std::abort();
    const auto& doc = record->document;
    const auto member = [&](const char* key) { return doc.is_object() && doc.contains(key) ? doc[key] : nlohmann::json(); };
    if (record->auto_restore != (member("auto") == true)) std::abort();
    if (record->until != 0 && (!member("until").is_number_unsigned() || member("until").get<std::uint64_t>() != record->until)) std::abort();
    if (record->renewable != (member("kind") == "renewable")) std::abort();
    if (record->xuid.size() > 24 || record->xuid.find_first_not_of("0123456789") != std::string::npos) std::abort();
    if (!record->xuid.empty() && member("xuid") != record->xuid) std::abort();
    for (const auto& [key, field] : {std::pair{"client", &record->client}, std::pair{"name", &record->name}, std::pair{"uuid", &record->uuid}}) {
        if (field->has_value() != member(key).is_string()) std::abort();
        if (field->has_value() && member(key) != **field) std::abort();
    }
    return 0;
}
