// The page's content security policies and the header built from them.
#pragma once
#include "core/settings.hpp"

#include <map>
#include <span>
#include <string>

namespace nolt::app {

// Directive name -> its sources, separated by single spaces.
using Policy = std::map<std::string, std::string>;

// The policy of the program, applied to every HTML page it serves.
Policy release_policy(const Settings& settings);

// The same, widened for a page served by the development server (its
// WebSocket ports and inline scripts). Carried, never applied by the program.
Policy development_policy(const Settings& settings);

// The "Content-Security-Policy" value for an HTML page: `policy` with the
// page's hash sources added to script-src, directives joined by "; ".
std::string policy_header(const Policy& policy, std::span<const std::string> hash_sources);

}  // namespace nolt::app
