#include "app/exit_request.hpp"

#include <gtest/gtest.h>

namespace nolt::app {
namespace {

int requested_code = -1;

TEST(ExitRequest, ReachesTheShellOnlyWhenOneListens) {
    set_exit_handler(nullptr);
    EXPECT_FALSE(request_exit(0));
    set_exit_handler([](int code) { requested_code = code; });
    EXPECT_TRUE(request_exit(0));
    EXPECT_EQ(requested_code, 0);
    set_exit_handler(nullptr);
}

}  // namespace
}  // namespace nolt::app
