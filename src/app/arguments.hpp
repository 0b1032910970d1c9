// Decoding of a command's named arguments from the page's JSON object, one key
// at a time in the command's own order, stopping at the first bad key.
#pragma once
#include "core/result.hpp"
#include "instance_store/profile.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nolt::app {

enum class ArgType : std::uint8_t {
    string,
    boolean,
    u32,
    u64,
    u8,
    string_list,
    optional_string,
    optional_boolean,
    profile,
};

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

// The instance profile the page sends: `id`, `name`, `version`, `loader`, `ram`.
using Profile = instance_store::Profile;

// The decoded arguments of one call. Handlers read them by key with the type
// the command table gives; asking for another key or type is a programming
// error (it throws, and the frame answers the command's failure text).
class Args {
public:
    const std::string& string(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::uint32_t u32(std::string_view key) const;
    std::uint64_t u64(std::string_view key) const;
    std::uint8_t u8(std::string_view key) const;
    const std::vector<std::string>& strings(std::string_view key) const;
    std::optional<std::string> optional_string(std::string_view key) const;
    std::optional<bool> optional_boolean(std::string_view key) const;
    const Profile& profile(std::string_view key) const;

    using Value = std::variant<std::monostate, std::string, bool, std::uint64_t, std::vector<std::string>, Profile>;
    void add(std::string_view key, Value value) { values_.emplace_back(key, std::move(value)); }

private:
    template <class T>
    const T& get(std::string_view key) const;
    const Value& find(std::string_view key) const;
    // Keys point into the constant command table.
    std::vector<std::pair<std::string_view, Value>> values_;
};

// Decodes `args` for `command` by `specs` in order. The error is the whole
// answer text: "invalid args `key` for command `name`: reason". A binary JSON
// value stands for a call that carried raw bytes instead of JSON.
Result<Args> decode_arguments(std::string_view command, std::span<const ArgSpec> specs, const nlohmann::json& args);

}  // namespace nolt::app
