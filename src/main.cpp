// Process entry of NOLT Client.
#include "shell/run_app.hpp"

int main(int argc, char** argv) { nolt::shell::run_app(argc, argv); }
