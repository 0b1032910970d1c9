/*
 * Checks the text of one command call and splits it into name, arguments, key and id. The checks
 * run from cheap to costly: size, blank text, parsing under a depth cap, then the members. Once
 * the id has been read, a later failure carries it back, so the caller can match the error to its
 * request.
 */
#include "app/command_envelope.hpp"

#include "core/json.hpp"

namespace nolt::app {
namespace {

constexpr std::string_view kPrefix = "invalid command envelope: ";

// The id defaults to null for failures that come before it can be read.
EnvelopeError envelope_error(std::string_view reason, nlohmann::ordered_json id = nullptr) {
    return {std::string(kPrefix) + std::string(reason), std::move(id)};
}

// The answers are ordered values; the id goes back with its members in the
// reader's (byte) order. The reader's depth cap bounds the recursion.
nlohmann::ordered_json ordered(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            for (const auto& [k, v] : value.items()) out[k] = ordered(v);
            return out;
        }
        case nlohmann::json::value_t::array: {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const auto& v : value) out.push_back(ordered(v));
            return out;
        }
        case nlohmann::json::value_t::string: return value.get<std::string>();
        case nlohmann::json::value_t::boolean: return value.get<bool>();
        case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
        // Unsigned numbers have their own case so that an id such as 18446744073709551615, too big
        // for a signed 64-bit integer, comes back unchanged.
        case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>();
        case nlohmann::json::value_t::number_float: return value.get<double>();
        default: return nullptr;
    }
}

}  // namespace

std::string envelope_too_large_message() {
    return std::string(kPrefix) + "larger than " + std::to_string(kMaxEnvelopeBytes) + " bytes";
}

std::expected<CommandEnvelope, EnvelopeError> read_command_envelope(std::string_view text) {
    if (text.size() > kMaxEnvelopeBytes) return std::unexpected(EnvelopeError{envelope_too_large_message(), nullptr});
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::unexpected(envelope_error("empty"));
    auto parsed = json::parse(text, {.refuse_duplicate_keys = true, .max_depth = kMaxEnvelopeDepth});
    if (!parsed) return std::unexpected(envelope_error(parsed.error()));
    if (!parsed->is_object()) return std::unexpected(envelope_error("not a JSON object"));

    CommandEnvelope envelope;
    // Read before cmd on purpose of order: {"id": 7} without a cmd is refused with id 7 in the
    // error.
    if (const auto* id = json::find_member(*parsed, "id")) envelope.id = ordered(*id);
    const auto* cmd = json::find_member(*parsed, "cmd");
    if (!cmd || !cmd->is_string()) {
        return std::unexpected(envelope_error("\"cmd\" must be the command's name as a string", envelope.id));
    }
    envelope.name = cmd->get<std::string>();
    // A key of another type is not an error; the field just stays empty.
    if (const auto* key = json::find_member(*parsed, "key"); key && key->is_string()) envelope.key = key->get<std::string>();
    // Moved out last and with its type unchecked; a value that is not an object is dealt with when
    // the arguments are decoded.
    if (auto args = parsed->find("args"); args != parsed->end()) envelope.args = std::move(*args);
    return envelope;
}

}  // namespace nolt::app
