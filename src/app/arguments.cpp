/*
 * Turns a command's JSON arguments into typed values and hands them out again by key.
 * decode_arguments walks the specs, convert picks the reader for each type, and the result goes
 * into one variant that the typed getters of Args open later. The three unsigned widths share the
 * 64-bit slot of that variant, with the range checked on the way in. An optional argument that was
 * left out is stored as an empty value, so a lookup can tell it from a key that was never decoded.
 */
#include "app/arguments.hpp"

#include "core/json.hpp"
#include "instance_store/profile.hpp"

#include <limits>
#include <stdexcept>

namespace nolt::app {
namespace {

using nlohmann::json;

using nolt::json::expect_string;
using nolt::json::expect_unsigned;
using nolt::json::type_mismatch;

Result<bool> read_boolean(const json& value) {
    if (!value.is_boolean()) return fail(type_mismatch(value, "a boolean"));
    return value.get<bool>();
}

// One element that is not a string refuses the whole list; an empty array gives an empty list.
Result<std::vector<std::string>> read_string_list(const json& value) {
    if (!value.is_array()) return fail(type_mismatch(value, "a sequence"));
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        NOLT_TRY(auto text, expect_string(element));
        out.push_back(std::move(text));
    }
    return out;
}

Result<Args::Value> convert(const json& value, ArgType type) {
    // The readers return results of different types; this moves each value into the common variant
    // or passes its error on.
    auto widen = [](auto result) -> Result<Args::Value> {
        if (!result) return fail(std::move(result).error());
        return Args::Value(std::move(*result));
    };
    switch (type) {
        case ArgType::string:
        // Optional types share the reader of the required ones, because decode_arguments has
        // already dealt with absent and null values.
        case ArgType::optional_string: return widen(expect_string(value));
        case ArgType::boolean:
        case ArgType::optional_boolean: return widen(read_boolean(value));
        case ArgType::u32: return widen(expect_unsigned(value, std::numeric_limits<std::uint32_t>::max(), "u32"));
        case ArgType::u64: return widen(expect_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64"));
        case ArgType::u8: return widen(expect_unsigned(value, std::numeric_limits<std::uint8_t>::max(), "u8"));
        case ArgType::string_list: return widen(read_string_list(value));
        case ArgType::profile: return widen(instance_store::decode_profile(value));
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return fail("unknown argument type");
}

bool is_optional(ArgType type) { return type == ArgType::optional_string || type == ArgType::optional_boolean; }

std::string argument_error(std::string_view key, std::string_view command, const std::string& reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

}  // namespace

Result<Args> decode_arguments(std::string_view command, std::span<const ArgSpec> specs, const json& args) {
    Args out;
    for (const auto& spec : specs) {
        // Checked inside the loop, so the error names the first key, and a command without
        // arguments accepts a bytes payload.
        if (args.is_binary()) {
            return fail(argument_error(spec.key, command,
                                       "command " + std::string(command) + " expected a value for key " +
                                           std::string(spec.key) + " but the IPC call used a bytes payload"));
        }
        // Stays null when the key is absent or args is not an object, so an array sent as args
        // reads as having no keys at all.
        const json* value = nullptr;
        if (args.is_object()) {
            auto it = args.find(spec.key);
            if (it != args.end()) value = &*it;
        }
        if (is_optional(spec.type) && (value == nullptr || value->is_null())) {
            out.add(spec.key, std::monostate{});
            continue;
        }
        // An explicit null for a required key is not caught here; it goes on to convert and is
        // judged as a value of the wrong type.
        if (value == nullptr) {
            return fail(argument_error(spec.key, command,
                                       "command " + std::string(command) + " missing required key " + std::string(spec.key)));
        }
        auto converted = convert(*value, spec.type);
        if (!converted) return fail(argument_error(spec.key, command, converted.error()));
        out.add(spec.key, std::move(*converted));
    }
    return out;
}

// The reference points into values_, so it holds only while this Args lives and nothing more is
// added.
const Args::Value& Args::find(std::string_view key) const {
    for (const auto& [name, value] : values_) {
        if (name == key) return value;
    }
    throw std::logic_error("no decoded argument " + std::string(key));
}

template <class T>
const T& Args::get(std::string_view key) const {
    const auto* value = std::get_if<T>(&find(key));
    if (value == nullptr) throw std::logic_error("argument " + std::string(key) + " read as another type");
    return *value;
}

const std::string& Args::string(std::string_view key) const { return get<std::string>(key); }
bool Args::boolean(std::string_view key) const { return get<bool>(key); }
// The cast loses nothing when the spec says u32. The getter has to match the spec, since get
// cannot tell the three unsigned widths apart.
std::uint32_t Args::u32(std::string_view key) const { return static_cast<std::uint32_t>(get<std::uint64_t>(key)); }
std::uint64_t Args::u64(std::string_view key) const { return get<std::uint64_t>(key); }
std::uint8_t Args::u8(std::string_view key) const { return static_cast<std::uint8_t>(get<std::uint64_t>(key)); }
const std::vector<std::string>& Args::strings(std::string_view key) const { return get<std::vector<std::string>>(key); }
const Profile& Args::profile(std::string_view key) const { return get<Profile>(key); }

std::optional<std::string> Args::optional_string(std::string_view key) const {
    const auto& value = find(key);
    // Only an argument decoded as left out gives nullopt; a key missing from the specs makes find
    // throw.
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    return get<std::string>(key);
}

std::optional<bool> Args::optional_boolean(std::string_view key) const {
    const auto& value = find(key);
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    return get<bool>(key);
}

}  // namespace nolt::app
