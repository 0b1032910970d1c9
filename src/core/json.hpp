// The one strict reader for JSON documents from outside. It tells integers
// from floats (as nlohmann::json does), can refuse duplicate keys, caps the
// nesting depth, and words every fault as "{what} at line {L} column {C}".
// Object members of the result iterate in ascending byte order of their keys.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nolt::json {

struct ReadOptions {
    // A key met twice in one object is an error ("duplicate key ...").
    bool refuse_duplicate_keys = false;
    // Deeper nesting is an error ("recursion limit exceeded").
    std::size_t max_depth = 128;
};

// Exactly one JSON value, white space around it allowed.
Result<nlohmann::json> parse(std::string_view text, ReadOptions options = {});

// The member `key` of an object, or nullptr (also when `value` is no object).
const nlohmann::json* find_member(const nlohmann::json& value, std::string_view key);

// A JSON integer (never a float such as 1.0) that fits the type, or nothing.
std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value);
std::optional<std::int64_t> as_signed(const nlohmann::json& value);

// Typed reads of one decoded value, with the mismatch worded as
// "invalid type: integer `1`, expected a string" or
// "invalid value: integer `300`, expected u8".
std::string type_mismatch(const nlohmann::json& value, std::string_view expected);
Result<std::string> expect_string(const nlohmann::json& value);
Result<std::uint64_t> expect_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type_name);

// For readers that decode straight from the parser's events (a SAX handler)
// and place the faults they find themselves in the same wording.
using SaxHandler = nlohmann::json_sax<nlohmann::json>;

struct ReadProgress {
    std::string_view text;
    const char* furthest = text.data();  // one past the last character the lexer has read

    // " at line L column C" where the lexer stands.
    std::string place() const;
};

// " at line L column C" after `consumed` characters of `text`: the column is
// the number of characters read on the current line.
std::string place(std::string_view text, std::size_t consumed);

// The lexer's own description of a fault, without the library's preamble and
// without its echo of the bad token (which may hold bytes that are not UTF-8);
// what the lexer expected instead, given after the echo, is kept on request.
std::string lexer_description(const nlohmann::detail::exception& ex, bool keep_expectation = true);

// Runs `handler` over the whole of `progress.text`, which must hold exactly one
// value; false when the handler stopped. `progress.furthest` follows the lexer.
// A failure the library throws comes back as its text, placed.
Result<bool> sax_parse(ReadProgress& progress, SaxHandler& handler);

}  // namespace nolt::json
