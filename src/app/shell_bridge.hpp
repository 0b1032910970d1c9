// The page's end of the invoke channel: the script the shell puts into its own
// pages, and the envelope every answer travels in.
#pragma once
#include "core/result.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::app {

// Name of the script message handler the page posts commands to.
inline constexpr const char* kInvokeHandlerName = "nolt";

// The page initialisation script: keeps `key` in a closure and defines
// window.__NOLT_SHELL__.invoke(cmd, args, options), which posts
// {key, cmd, args, options} and resolves with the answer's value or rejects
// with its error text.
std::string render_invoke_script(std::string_view key);

// {"ok": value} or {"err": "text"}; text that is not valid UTF-8 is repaired
// rather than dropped.
std::string reply_envelope(const Result<nlohmann::ordered_json>& answer);

}  // namespace nolt::app
