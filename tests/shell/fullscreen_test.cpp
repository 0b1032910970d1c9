#include "app/command_handlers.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace nolt::app {
namespace {

// A window whose state changes when asked, unless told to fail.
class FakeWindow final : public WindowControl {
public:
    Result<bool> is_fullscreen() override {
        if (read_error) return fail("the window is closing");
        return fullscreen;
    }
    Result<void> set_fullscreen(bool value) override {
        ++requests;
        if (set_error) return fail("the window is closing");
        fullscreen = value;
        return {};
    }
    bool fullscreen = false;
    bool read_error = false;
    bool set_error = false;
    int requests = 0;
};

CommandValue toggle(std::shared_ptr<WindowControl> window) {
    const CallContext call{"nolt_toggle_fullscreen", "main", std::move(window)};
    return commands::nolt_toggle_fullscreen(call, Args{});
}

TEST(ToggleFullscreen, TwoTogglesFromNormalAnswerTrueThenFalse) {
    auto window = std::make_shared<FakeWindow>();
    EXPECT_EQ(toggle(window), nlohmann::ordered_json(true));
    EXPECT_EQ(toggle(window), nlohmann::ordered_json(false));
    EXPECT_FALSE(window->fullscreen);
}

TEST(ToggleFullscreen, InvertsTheStateTheWindowReportsNow) {
    auto window = std::make_shared<FakeWindow>();
    EXPECT_EQ(toggle(window), nlohmann::ordered_json(true));
    window->fullscreen = false;  // something else left full screen meanwhile
    EXPECT_EQ(toggle(window), nlohmann::ordered_json(true));
    EXPECT_TRUE(window->fullscreen);
}

TEST(ToggleFullscreen, ACallWithoutAWindowIsRefused) {
    EXPECT_EQ(toggle(nullptr), CommandValue(fail("current webview is not a WebviewWindow")));
}

TEST(ToggleFullscreen, FailuresAnswerTheWindowsTextAndChangeNothing) {
    auto window = std::make_shared<FakeWindow>();
    window->read_error = true;
    EXPECT_EQ(toggle(window), CommandValue(fail("the window is closing")));
    EXPECT_EQ(window->requests, 0);

    window->read_error = false;
    window->set_error = true;
    EXPECT_EQ(toggle(window), CommandValue(fail("the window is closing")));
    EXPECT_FALSE(window->fullscreen);
}

}  // namespace
}  // namespace nolt::app
