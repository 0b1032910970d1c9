/*
 * Checks how the per-user data folder is chosen from the environment or the settings, and how the
 * application and game folders are built beneath it. Two guard classes change process-wide state,
 * the environment and the global settings, and their destructors undo it, so a test must hold its
 * guards as named locals that outlive the calls it checks.
 */
#include "core/app_paths.hpp"

#include "core/settings.hpp"
#include "platform/data_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace nolt {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because the text behind the getenv pointer
        // may change afterwards. If the variable was unset, old_ stays disengaged and the
        // destructor unsets the name again rather than leaving it set but empty.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedDataDir {
public:
    // saved_ keeps the whole settings object, so the destructor restores every field and not just
    // the folder.
    explicit ScopedDataDir(std::string dir) : saved_(settings()) {
        Settings s = saved_;
        s.local_data_dir = std::move(dir);
        replace_settings(s);
    }
    ~ScopedDataDir() { replace_settings(saved_); }

private:
    Settings saved_;
};

TEST(AppPaths, LocalDataFolderFollowsTheXdgRule) {
    struct Case {
        const char* xdg;
        const char* home;
        Result<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/u", fs::path("/xdg/data")},
        {nullptr, "/home/u", fs::path("/home/u/.local/share")},
        {"", "/home/u", fs::path("/home/u/.local/share")},
        {"relative/data", "/home/u", fs::path("/home/u/.local/share")},  // a relative value is ignored
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::local_data_folder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(AppPaths, GameRootIsMinecraftInTheApplicationFolderAndCreatesNothing) {
    ScopedDataDir none("");
    ScopedEnv xdg("XDG_DATA_HOME", "/nonexistent/nolt-test-data");
    EXPECT_EQ(app_local_data_dir(), fs::path("/nonexistent/nolt-test-data/dev.nolt.client"));
    EXPECT_EQ(game_root_dir(), fs::path("/nonexistent/nolt-test-data/dev.nolt.client/minecraft"));
    EXPECT_EQ(game_root_dir(), game_root_dir());
    EXPECT_FALSE(fs::exists("/nonexistent/nolt-test-data"));
}

TEST(AppPaths, TestDataFolderSettingReplacesTheSystemFolder) {
    ScopedDataDir dir("/tmp/nolt-harness-data");
    // Both sources are set at once, so the expected path shows that the setting wins over
    // XDG_DATA_HOME.
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(game_root_dir(), fs::path("/tmp/nolt-harness-data/dev.nolt.client/minecraft"));
}

}  // namespace
}  // namespace nolt
