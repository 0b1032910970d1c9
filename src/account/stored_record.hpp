// What a remembered-session record read back from the credential store says,
// read without trusting it: the store is outside input, and a record may be
// damaged, too long or written by another build.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nolt::account {

struct StoredRecord {
    nlohmann::json document;  // the parsed text, of any JSON type
    bool auto_restore = false;  // `auto` is the JSON value true
    bool renewable = false;     // `kind` is exactly the text "renewable"
    std::optional<std::string> client, name, uuid;  // present when they are texts
    std::uint64_t until = 0;  // a non-negative integer `until`, else 0
    std::string xuid;  // a text of at most 24 digits, else empty
};

// None when the text is longer than the record limit or is not JSON.
std::optional<StoredRecord> read_stored_record(std::string_view text);

}  // namespace nolt::account
