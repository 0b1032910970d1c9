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

}  // namespace nolt::json
