// Command-line options of the program. A release build takes none; test
// builds take a few that let tests run the real window in a folder of their own.
#pragma once

namespace nolt::shell {

struct Options {
    bool automation = false;      // allow WebKitWebDriver to drive the window
    bool fail_context = false;    // make the context creation fail
};

// Reads the options, applying --settings and --data-dir to the settings in
// force. Ends the process with a message on a bad option.
Options read_options(int argc, char** argv);

}  // namespace nolt::shell
