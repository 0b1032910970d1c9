// The instance profile: its field rules, the instance id rule, and its stored
// (`instance.json`) and compact JSON forms.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::instance_store {

inline constexpr const char* kBadProfileMessage = "Nieprawidłowe ustawienia instancji.";

// One instance as the page sends it and `instance.json` stores it.
struct Profile {
    std::string id;
    std::string name;
    std::string version;
    std::string loader;  // "Vanilla", "Fabric", "Quilt", "Forge" or "NeoForge"
    std::uint8_t ram = 0;  // gigabytes of game memory

    bool operator==(const Profile&) const = default;
};

// 1 to 64 of A-Z a-z 0-9 '-', and no reserved device name.
bool is_valid_instance_id(std::string_view id);

// Every field rule; kBadProfileMessage for any broken one.
Result<void> validate_profile(const Profile& profile);

// The exact bytes of `instance.json`: pretty, two-space indent, no final line feed.
std::string profile_to_pretty_json(const Profile& profile);
// The five members in field order, for replies.
nlohmann::ordered_json profile_to_json(const Profile& profile);

// A profile from a JSON object (the five keys in any order, others ignored) or
// an array of the five values in field order; `ram` must be an integer 0-255.
Result<Profile> decode_profile(const nlohmann::json& value);
// The whole stored text: one such value, a key written twice refused, only
// white space after it. Faults carry the reader's line and column.
Result<Profile> parse_profile(std::string_view bytes);

// True when `value` is an array holding a string equal to `text` byte for byte.
bool json_list_has_text(const nlohmann::json& value, std::string_view text);

}  // namespace nolt::instance_store
