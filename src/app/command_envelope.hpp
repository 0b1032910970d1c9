// The envelope a command call arrives in, read the same way from every
// channel: the window's script messages, the harness's standard input and
// its bridge. The envelope is outside input: its size and nesting are capped
// before anything is built from it, so no call can exhaust the stack.
#pragma once
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::app {

inline constexpr std::size_t kMaxEnvelopeBytes = 16 * 1024 * 1024;
// Deep enough for every argument a command takes (a profile is three levels).
inline constexpr std::size_t kMaxEnvelopeDepth = 64;

// {"cmd": name, "args": {...}, "key": text, "id": any}; only "cmd" is required.
struct CommandEnvelope {
    std::string name;
    nlohmann::json args = nlohmann::json::object();  // as sent; an empty object when absent
    std::string key;                                 // empty when absent or not a string
    nlohmann::ordered_json id;                       // null when absent
};

struct EnvelopeError {
    std::string message;
    nlohmann::ordered_json id;  // the request's "id" when it could be read, else null
};

std::expected<CommandEnvelope, EnvelopeError> read_command_envelope(std::string_view text);

// The answer to an envelope longer than kMaxEnvelopeBytes, for channels that
// notice it before the text is whole.
std::string envelope_too_large_message();

}  // namespace nolt::app
