// Asking the window shell to end the program in order, as a successful update
// install does.
#pragma once

namespace nolt::app {

using ExitHandler = void (*)(int exit_code);

// The shell's way to end the process; set once at start-up.
void set_exit_handler(ExitHandler handler);

// Asks the shell to end the process with `exit_code`, from any thread. False
// when no shell listens (the harness, tests): the caller ends the process itself.
bool request_exit(int exit_code);

}  // namespace nolt::app
