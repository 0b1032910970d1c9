/*
 * Checks how the application context is put together and how it is built on a separate thread.
 * build_app_context() joins the settings, the page table and the embedded icon into one value, and
 * create_context_on_thread() runs such a build and hands back its result or a failure. A failure
 * records whether the thread ever started, and that decides both the line to print and the exit
 * code.
 */
#include "app/context.hpp"
#include "app/run_app.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <string>

namespace nolt::app {
namespace {

// A hyphen inside the pre-release part belongs to it. Leading zeros are allowed in build data
// ("001") but not in the three numbers or in a numeric pre-release part ("01").
TEST(SemVer, ParsesTheGrammar) {
    EXPECT_EQ(parse_semver("1.0.0"), (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(parse_semver("10.20.30-rc.1+build.5"), (SemVer{10, 20, 30, "rc.1", "build.5"}));
    EXPECT_EQ(parse_semver("1.0.0-alpha-beta"), (SemVer{1, 0, 0, "alpha-beta", ""}));
    EXPECT_EQ(parse_semver("1.0.0+001"), (SemVer{1, 0, 0, "", "001"}));
    // The last entry has 20 digits and is larger than a 64-bit integer can hold, so overflow must
    // be a refusal and not a wrapped number.
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0-a..b",
                            "a.b.c", "1.0.0 ", "-1.0.0", "1.0.0-ä", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
    }
}

TEST(AppContext, HoldsTheIdentityWindowAndPackageInformation) {
    auto context = build_app_context(embedded_page_table());
    ASSERT_TRUE(context.has_value()) << context.error();
    const Identity& identity = context->config.identity;
    EXPECT_EQ(identity.product_name, "NOLT Client");
    EXPECT_EQ(identity.executable_name, "nolt-launcher");
    EXPECT_EQ(identity.version, "1.0.0");
    EXPECT_EQ(identity.identifier, "dev.nolt.client");

    ASSERT_EQ(context->config.windows.size(), 1u);
    const WindowConfig& window = context->config.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "NOLT Client");
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.height, 800);
    EXPECT_EQ(window.min_width, 850);
    EXPECT_EQ(window.min_height, 600);
    EXPECT_TRUE(window.create_at_start && window.resizable && window.decorated && window.visible && window.focused);
    EXPECT_FALSE(window.fullscreen || window.maximized || window.centred || window.zoom_keys);

    EXPECT_EQ(context->package.name, "NOLT Client");
    EXPECT_EQ(context->package.version, (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(context->package.authors, "you");
    EXPECT_EQ(context->package.build_name, "nolt-client");
    // Compares addresses: the context points to the caller's page table and does not copy it, so
    // the table must live as long as the context.
    EXPECT_EQ(context->pages, &embedded_page_table());
    EXPECT_EQ(context->config.security.release, release_policy(settings()));
    EXPECT_EQ(context->config.packaging.icon_files[0], "icons/32x32.png");
    EXPECT_EQ(context->config.packaging.icon_files[3], "icons/icon.ico");
}

// The window icon is the 128 x 128 picture: opaque in the middle, transparent
// in the corners of its rounded tile.
TEST(AppContext, DefaultWindowIconIsTheEmbeddedPicture) {
    const WindowIcon icon = window_icon();
    EXPECT_EQ(icon.width, 128);
    EXPECT_EQ(icon.height, 128);
    // 128 x 128 pixels of four bytes each make 65 536 bytes.
    ASSERT_EQ(icon.rgba.size(), 65536u);
    // Rows follow one another and alpha is the fourth byte of a pixel: (64, 64) is pixel 8256, so
    // its alpha is at index 33 027.
    auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>((y * 128 + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(64, 64), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);

    auto context = build_app_context(embedded_page_table());
    ASSERT_TRUE(context.has_value());
    ASSERT_TRUE(context->default_window_icon.has_value());
    // Equal pointers show that the context shares the embedded pixels and holds no copy of its
    // own.
    EXPECT_EQ(context->default_window_icon->rgba.data(), icon.rgba.data());
}

TEST(ContextThread, BuildsOnAThreadOfItsOwnWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    std::string name;
    pthread_t builder{};
    // The lambda runs on the new thread and writes to locals of this test. They can be read
    // afterwards because the call returns only once it has the result of the build.
    auto context = create_context_on_thread([&]() -> Result<AppContext> {
        builder = pthread_self();
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        // Linux limits a thread name to 16 bytes with its closing zero, so this buffer always
        // suffices.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        return build_app_context(embedded_page_table());
    });
    ASSERT_TRUE(context.has_value());
    EXPECT_FALSE(pthread_equal(builder, pthread_self()));
    // The system may give more than was asked for, so the size is a lower bound.
    EXPECT_GE(stack, kContextThreadStack);
    EXPECT_EQ(name, kContextThreadName);
    EXPECT_EQ(context->config.identity.product_name, "NOLT Client");
}

TEST(ContextThread, FailureGivesOneLineAndExitCode101) {
    // The line break in the cause becomes a space in the printed line, which keeps the report on
    // one line.
    auto failed = create_context_on_thread([]() -> Result<AppContext> { return fail("broken\nconstant"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(failed.error().thread_not_started);
    EXPECT_EQ(context_failure_line(failed.error()),
              "the generated application context failed during its creation: broken constant");
    EXPECT_EQ(context_failure_exit_code(failed.error()), 101);

    // An exception that left a thread's function would end the process, so it is caught there and
    // its what() text becomes the cause.
    auto thrown = create_context_on_thread([]() -> Result<AppContext> { throw std::runtime_error("out of memory"); });
    ASSERT_FALSE(thrown.has_value());
    EXPECT_EQ(thrown.error().cause, "out of memory");
}

TEST(ContextThread, ThreadThatCannotStartHasItsOwnText) {
    // A stack larger than the whole address space cannot be mapped, so the
    // thread never starts and the build never runs.
    bool built = false;
    auto failed = create_context_on_thread(
        [&]() -> Result<AppContext> {
            built = true;
            return fail("built");
        },
        std::size_t{1} << 47);
    ASSERT_FALSE(failed.has_value());
    EXPECT_FALSE(built);
    EXPECT_TRUE(failed.error().thread_not_started);
    EXPECT_EQ(failed.error().cause, "Resource temporarily unavailable");
    // The text names 8MiB although this call asked for far more: the size in it is fixed and does
    // not follow the argument.
    EXPECT_EQ(context_failure_line(failed.error()),
              "unable to create thread with 8MiB stack: Resource temporarily unavailable");
    // Any failing code will do, as long as it differs from the 101 of a build that ran and failed.
    EXPECT_NE(context_failure_exit_code(failed.error()), 0);
    EXPECT_NE(context_failure_exit_code(failed.error()), 101);
}

}  // namespace
}  // namespace nolt::app
