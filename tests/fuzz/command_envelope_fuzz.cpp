// Fuzzes the reading of a command call: the envelope, then the arguments of
// every argument type. An accepted envelope says exactly what the library
// reads from the same text; decoded arguments have their type's range; a
// refusal is worded as the shell's argument error for the first bad key.
#include "app/arguments.hpp"
#include "app/command_envelope.hpp"
#include "fuzz_support.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace nolt::app;
using nolt::fuzz::require;

namespace {

// The keys are all different, so one args object can hold a value for each type at the same time.
// A new argument type needs an entry here, a larger array size and a case in the switch below,
// which has no default.
constexpr std::array<ArgSpec, 9> kSpecs = {{
    {"s", ArgType::string},
    {"b", ArgType::boolean},
    {"n", ArgType::u32},
    {"u", ArgType::u64},
    {"r", ArgType::u8},
    {"l", ArgType::string_list},
    {"os", ArgType::optional_string},
    {"ob", ArgType::optional_boolean},
    {"profile", ArgType::profile},
}};

// Each key decoded alone, so every type meets the input.
void check_arguments(const CommandEnvelope& envelope) {
    for (const ArgSpec& spec : kSpecs) {
        // The span holds a single spec, so a refusal must name this key: for "n" the message has
        // to start with "invalid args `n` for command `nolt_fuzz`: ". A bad value under another
        // key must not show up here.
        const auto args = decode_arguments("nolt_fuzz", std::span(&spec, 1), envelope.args);
        if (!args) {
            require(args.error().starts_with("invalid args `" + std::string(spec.key) + "` for command `nolt_fuzz`: "));
            continue;
        }
        // The args may be some other JSON than an object. The default iterator then only fills the
        // place, since `present` tests the pointer before it compares or reads the iterator. A
        // null value counts as absent, so {"os":null} must decode to an empty optional.
        const auto* value = envelope.args.is_object() ? &envelope.args : nullptr;
        const auto found = value ? value->find(spec.key) : nlohmann::json::const_iterator();
        const bool present = value && found != value->end() && !found->is_null();
        switch (spec.type) {
            case ArgType::string: require(present && found->is_string() && args->string(spec.key) == found->get<std::string>()); break;
            case ArgType::boolean: require(present && found->is_boolean() && args->boolean(spec.key) == found->get<bool>()); break;
            // Both sides are compared in 64 bits, so a value cut to fit fails: 4294967296 kept in
            // 32 bits would be 0, which is not equal. A number written as 1.0 is no integer to the
            // library and must have been refused.
            case ArgType::u32: require(present && found->is_number_integer() && found->get<std::uint64_t>() == args->u32(spec.key)); break;
            case ArgType::u64: require(present && found->is_number_integer() && found->get<std::uint64_t>() == args->u64(spec.key)); break;
            case ArgType::u8: require(present && found->is_number_integer() && found->get<std::uint64_t>() == args->u8(spec.key)); break;
            // Lists are compared by length alone, so a dropped or added element fails here.
            case ArgType::string_list: require(present && found->is_array() && args->strings(spec.key).size() == found->size()); break;
            case ArgType::optional_string: require(args->optional_string(spec.key).has_value() == present); break;
            case ArgType::optional_boolean: require(args->optional_boolean(spec.key).has_value() == present); break;
            case ArgType::profile: {
                const Profile& p = args->profile(spec.key);
                // The members are read without a lookup of their own, so this relies on the
                // decoder accepting a profile only when id and ram are there. The order matters:
                // the object test has to come before the string keys are used.
                require(present && found->is_object() && (*found)["id"].get<std::string>() == p.id &&
                        (*found)["ram"].get<std::uint64_t>() == p.ram);
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto envelope = read_command_envelope(text);
    if (!envelope) {
        require(envelope.error().message.starts_with("invalid command envelope: "));
        return 0;
    }
    // With exceptions off, text the library refuses becomes a discarded value, which is not an
    // object, so the next check also fails on an envelope accepted from broken JSON.
    const auto library = nlohmann::json::parse(text, nullptr, false);
    require(library.is_object() && library["cmd"].is_string() && library["cmd"].get<std::string>() == envelope->name);
    // Left-out members have fixed readings: no "args" means an empty object, not null, and no "id"
    // means null.
    require(library.contains("args") ? library["args"] == envelope->args : envelope->args == nlohmann::json::object());
    require(library.contains("id") ? nlohmann::json::parse(envelope->id.dump()) == library["id"] : envelope->id.is_null());
    check_arguments(*envelope);
    return 0;
}
