/*
 * Runs real shell scripts in place of the desktop opener and looks at what they received and how
 * their exit code is reported. The scripts live in a temporary folder that is deleted with its
 * object, and record their arguments in a file the test reads back.
 */
#include "platform/desktop_open.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace nolt::platform {
namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nolt-open-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern holds the real folder name once
        // the call succeeds.
        path_ = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchFolder() {
        // The error_code overload reports a failed removal instead of throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An opener that writes each argument it got on a line of its own, then exits
// with `code`.
std::filesystem::path write_opener(const std::filesystem::path& folder, int code) {
    const auto script = folder / ("opener-" + std::to_string(code));
    // The unnamed stream closes at the end of this statement, before the script runs; Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (folder / "args").string()
                          << "\"\nexit " << code << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopOpen, TargetIsTheOnlyArgumentAndNeverReachesAShell) {
    ScratchFolder folder;
    const std::string target = "https://example.test/a b?x=$(touch pwned)&y=`id`;z";
    ASSERT_TRUE(open_with_desktop(target, write_opener(folder.path(), 0)));
    // The script writes one line per argument, so a target split at its space would give two lines
    // here.
    EXPECT_EQ(read_text(folder.path() / "args"), target + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST(DesktopOpen, NonZeroExitAndMissingOpenerFail) {
    ScratchFolder folder;
    // This opener starts and then exits with 4; the one below cannot start at all.
    EXPECT_FALSE(open_with_desktop("/tmp", write_opener(folder.path(), 4)));
    EXPECT_FALSE(open_with_desktop("/tmp", folder.path() / "no-such-opener"));
}

TEST(DesktopOpen, DefaultOpenerIsTheDesktopOne) { EXPECT_EQ(default_desktop_opener(), "/usr/bin/xdg-open"); }

}  // namespace
}  // namespace nolt::platform
