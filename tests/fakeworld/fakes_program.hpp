// The frame of the fakes programs the page tests start: each prints one JSON
// line with what the page test needs, then takes one JSON command per line on
// its standard input until the input closes.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>

namespace nolt::fakeworld {

// Runs `body`; an exception that escapes it is written as "<name>: <what>" to
// standard error and ends the program with status 1.
int run_fakes_program(const char* name, const std::function<int()>& body);

// Hands `handle` each line of standard input read as JSON (a line that is no
// JSON comes as a discarded value) until the input closes.
void for_each_command(const std::function<void(const nlohmann::json&)>& handle);

}  // namespace nolt::fakeworld
