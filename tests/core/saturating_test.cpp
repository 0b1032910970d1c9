/*
 * Checks that the 64-bit sum is exact while it fits and stays at the largest value beyond.
 */
#include "core/saturating.hpp"

#include <gtest/gtest.h>

namespace nolt {
namespace {

TEST(SaturatingAdd, StopsAtTheLargestValue) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t a, b, sum;
    };
    // max - 1 plus 1 just fits; plus 2 would wrap to 0.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 3, 5}, Case{max - 1, 1, max}, Case{max - 1, 2, max}, Case{1, max, max},
                          Case{max, max, max}}) {
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}

}  // namespace
}  // namespace nolt
