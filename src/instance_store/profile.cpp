/*
 * Checks instance profiles and converts them to and from JSON. Decoding and validating are
 * separate steps: a decoded profile has the right types but may still break the field rules, so a
 * caller reading stored or received data must validate it too. Objects and arrays both end up as
 * five value pointers in the same order, which one function turns into a profile.
 */
#include "instance_store/profile.hpp"

#include "core/json.hpp"
#include "core/safe_name.hpp"

#include <array>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nolt::instance_store {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxIdChars = 64;
constexpr std::size_t kMaxNameChars = 48;
constexpr std::size_t kMaxVersionChars = 64;
constexpr std::uint8_t kMinRam = 1;
constexpr std::uint8_t kMaxRam = 16;
constexpr std::array<std::string_view, 5> kLoaders = {"Vanilla", "Fabric", "Quilt", "Forge", "NeoForge"};

bool is_id_byte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Covers the C0 range, DEL and the C1 range.
bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Valid UTF-8 of 1 to `max_chars` characters (code points), none a control
// character, at least one outside the Unicode White_Space set.
bool is_display_text(std::string_view text, std::size_t max_chars) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // UTF-8 needs at most four bytes per character, so a name over 48 * 4 = 192 bytes is refused
    // before decoding. Shorter text can still fail the character count: 49 ASCII letters take only
    // 49 bytes.
    if (text.size() > max_chars * 4) return false;
    std::size_t chars = 0;
    bool visible = false;
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        // U8_NEXT moves `at` forward and gives a negative value for ill-formed bytes.
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || is_control(c)) return false;
        if (++chars > max_chars) return false;
        if (!u_isUWhiteSpace(c)) visible = true;
    }
    // Empty text never sets `visible`, so it is refused here.
    return visible;
}

bool is_known_loader(std::string_view loader) {
    for (std::string_view known : kLoaders) {
        if (loader == known) return true;
    }
    return false;
}

// A JSON string with the writer's standard escaping; other characters as UTF-8.
std::string quoted(const std::string& text) { return Json(text).dump(); }

// The order must match `texts` and the `ram` index in `from_fields`; arrays are read by position
// in this same order.
constexpr std::array<const char*, 5> kFieldKeys = {"id", "name", "version", "loader", "ram"};

Result<Profile> from_fields(const std::array<const Json*, 5>& fields) {
    Profile profile;
    std::array<std::string*, 4> texts = {&profile.id, &profile.name, &profile.version, &profile.loader};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        NOLT_TRY(*texts[i], nolt::json::expect_string(*fields[i]));
    }
    // Only the 0-255 range is enforced here, which makes the cast below lossless. A value of 200
    // decodes and is refused later by `validate_profile`.
    NOLT_TRY(const auto ram, nolt::json::expect_unsigned(*fields[4], std::numeric_limits<std::uint8_t>::max(), "u8"));
    profile.ram = static_cast<std::uint8_t>(ram);
    return profile;
}

}  // namespace

bool is_valid_instance_id(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdChars) return false;
    for (char c : id) {
        if (!is_id_byte(c)) return false;
    }
    // The allowed bytes already exclude dots and slashes; this adds the path segment rules for
    // names made of allowed letters.
    return is_safe_path_segment(id);
}

Result<void> validate_profile(const Profile& profile) {
    const bool valid = is_valid_instance_id(profile.id) && is_display_text(profile.name, kMaxNameChars) &&
                       is_display_text(profile.version, kMaxVersionChars) && is_known_loader(profile.loader) &&
                       profile.ram >= kMinRam && profile.ram <= kMaxRam;
    if (!valid) return fail(kBadProfileMessage);
    return {};
}

// The text must stay byte-stable: `store_instance` compares it with the file on disk, so a layout
// change would rewrite every stored profile at its next store. Strings must be valid UTF-8,
// because the JSON writer throws otherwise; validating first ensures that.
std::string profile_to_pretty_json(const Profile& profile) {
    return "{\n  \"id\": " + quoted(profile.id) + ",\n  \"name\": " + quoted(profile.name) +
           ",\n  \"version\": " + quoted(profile.version) + ",\n  \"loader\": " + quoted(profile.loader) +
           ",\n  \"ram\": " + std::to_string(profile.ram) + "\n}";
}

nlohmann::ordered_json profile_to_json(const Profile& profile) {
    return nlohmann::ordered_json{{"id", profile.id},
                                  {"name", profile.name},
                                  {"version", profile.version},
                                  {"loader", profile.loader},
                                  {"ram", profile.ram}};
}

// With several keys absent, the first in field order is the one reported. No pointer reaches
// `from_fields` as null.
Result<Profile> decode_profile(const Json& value) {
    std::array<const Json*, 5> fields{};
    if (value.is_array()) {
        if (value.size() != fields.size()) {
            return fail("invalid length " + std::to_string(value.size()) + ", expected struct Profile with 5 elements");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = &value[i];
        return from_fields(fields);
    }
    if (!value.is_object()) return fail(nolt::json::type_mismatch(value, "struct Profile"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = nolt::json::find_member(value, kFieldKeys[i]);
        if (fields[i] == nullptr) return fail(std::string("missing field `") + kFieldKeys[i] + "`");
    }
    return from_fields(fields);
}

Result<Profile> parse_profile(std::string_view bytes) {
    // Duplicates must be refused during parsing, since the parsed object no longer shows that a
    // key came twice.
    NOLT_TRY(const Json value, nolt::json::parse(bytes, {.refuse_duplicate_keys = true}));
    auto profile = decode_profile(value);
    // Placed where the value ends, as the reader places its own faults.
    if (!profile) return fail(profile.error() + nolt::json::place(bytes, bytes.find_last_not_of(" \t\r\n") + 1));
    return profile;
}

// Elements that are not strings are passed over, and a value that is not an array gives false, not
// an error.
bool json_list_has_text(const Json& value, std::string_view text) {
    if (!value.is_array()) return false;
    for (const auto& element : value) {
        if (element.is_string() && element.get_ref<const std::string&>() == text) return true;
    }
    return false;
}

}  // namespace nolt::instance_store
