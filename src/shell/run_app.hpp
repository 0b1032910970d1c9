#pragma once

namespace nolt::shell {

// Starts the program and runs its window until it closes.
int run_app(int argc, char** argv);

}  // namespace nolt::shell
