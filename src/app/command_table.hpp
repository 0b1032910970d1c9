// The program's 65 commands in registration order: name, kind, argument keys
// and types, failure text and handler. Constant; nothing is added at run time.
#pragma once
#include "app/dispatch.hpp"

#include <span>

namespace nolt::app {

std::span<const CommandSpec> command_table();

}  // namespace nolt::app
