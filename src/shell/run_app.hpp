// Start-up of the program and the run of its window.
#pragma once

namespace nolt::shell {

// Builds the shell around the generated application context, opens the
// window and runs the event loop on the calling (main) thread. Never returns:
// the process ends with 0 when the window closes, or on a fatal start error.
[[noreturn]] void run_app(int argc, char** argv);

}  // namespace nolt::shell
