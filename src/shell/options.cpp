/*
 * Turns test-build arguments into Options and changed settings; a release build ignores its
 * arguments and returns the defaults.
 */
#include "shell/options.hpp"

#ifdef NOLT_TEST_HOOKS
#include "app/run_app.hpp"
#include "core/settings.hpp"

#include <string>
#include <string_view>
#endif

namespace nolt::shell {

#ifdef NOLT_TEST_HOOKS

Options read_options(int argc, char** argv) {
    Options options;
    Settings current = settings();
    // Taking `i` by reference consumes the value: for `--data-dir x` at 1, `i` becomes 2 and the
    // loop resumes at 3.
    auto value_of = [&](int& i, std::string_view name) -> std::string {
        if (i + 1 >= argc) app::end_with_fatal_line(std::string(name) + " needs a value", app::kFatalStartExitCode);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--automation") {
            options.automation = true;
        } else if (arg == "--test-fail-context") {
            options.fail_context = true;
        } else if (arg == "--settings") {
            const std::string file = value_of(i, arg);
            auto loaded = load_settings_file(file);
            if (!loaded) app::end_with_fatal_line(loaded.error(), app::kFatalStartExitCode);
            // A settings file replaces everything set so far, but a data folder given earlier
            // survives if the file names none. A later --data-dir overrides the file.
            const std::string data_dir = current.local_data_dir;
            current = std::move(*loaded);
            if (current.local_data_dir.empty()) current.local_data_dir = data_dir;
        } else if (arg == "--data-dir") {
            current.local_data_dir = value_of(i, arg);
        }
        // Anything else is GTK's (e.g. --display) or unknown; GTK reports its own.
    }
    // Installed once, after all arguments have been read, so no half-applied settings are in
    // force.
    replace_settings(std::move(current));
    return options;
}

#else

Options read_options(int, char**) { return {}; }

#endif

}  // namespace nolt::shell
