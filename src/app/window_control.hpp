// What a command may do to the window that called it. The window shell hands
// one of these with each call from a real window; calls from elsewhere (the
// harness, tests) carry none.
#pragma once
#include "core/result.hpp"

namespace nolt::app {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual Result<bool> is_fullscreen() = 0;
    virtual Result<void> set_fullscreen(bool fullscreen) = 0;
};

}  // namespace nolt::app
