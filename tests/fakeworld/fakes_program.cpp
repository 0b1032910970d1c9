/*
 * Turns a std::exception from `body` into exit status 1, and reads commands one at a time: an
 * exception from `handle` ends the loop and reaches the caller.
 */
#include "fakeworld/fakes_program.hpp"

#include <exception>
#include <iostream>
#include <string>

namespace nolt::fakeworld {

int run_fakes_program(const char* name, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& failure) {
        std::cerr << name << ": " << failure.what() << '\n';
        return 1;
    }
}

void for_each_command(const std::function<void(const nlohmann::json&)>& handle) {
    std::string line;
    while (std::getline(std::cin, line)) handle(nlohmann::json::parse(line, nullptr, false));
}

}  // namespace nolt::fakeworld
