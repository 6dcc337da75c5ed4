#include "analysis/magnitude_root.h"

#include <gtest/gtest.h>

#include <random>

using analysis::MagnitudeRoot;
using analysis::MagnitudeRootByIteration;

TEST(MagnitudeRoot, BranchEdges)
{
    const struct {
        std::int32_t v;
        std::int32_t magnitude;
    } cases[] = {
        {0, 1},              // the iteration ends on 1, not 0
        {1, 16},
        {4194304, 32768},    // last value of the fine branch
        {4194305, 32768},    // first value of the coarse branch: a multiple of 16
        {1020, 511},         // u + 1 = 511^2: the iteration stops one above floor(16 sqrt v)
        {2147483647, 741440},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MagnitudeRootByIteration(c.v), c.magnitude) << c.v;
        EXPECT_EQ(MagnitudeRoot(c.v), c.magnitude) << c.v;
    }
}

TEST(MagnitudeRoot, AgreesWithTheIterationOverTheWholeFineBranch)
{
    for (std::int32_t v = 0; v <= 4194304; ++v)
        ASSERT_EQ(MagnitudeRoot(v), MagnitudeRootByIteration(v)) << v;
}

TEST(MagnitudeRoot, AgreesWithTheIterationAroundEverySquareOfTheCoarseBranch)
{
    // Where the iteration can leave floor(sqrt v): next to the squares. Elsewhere, a sample.
    for (std::int64_t m = 2048; m * m - 2 <= 2147483647; ++m)
        for (std::int64_t v = m * m - 2; v <= std::min<std::int64_t>(m * m + 1, 2147483647); ++v)
            if (v > 4194304) {
                ASSERT_EQ(MagnitudeRoot(static_cast<std::int32_t>(v)),
                          MagnitudeRootByIteration(static_cast<std::int32_t>(v))) << v;
            }
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> coarse(4194305, 2147483647);
    for (int i = 0; i < 200000; ++i) {
        const std::int32_t v = coarse(random);
        ASSERT_EQ(MagnitudeRoot(v), MagnitudeRootByIteration(v)) << v;
    }
}

TEST(IntegerSqrt, IsTheFloorOfTheRoot)
{
    for (std::uint32_t x : {0u, 1u, 2u, 3u, 4u, 15u, 16u, 17u, 1073741823u, 1073741824u, 4294967295u}) {
        const std::uint64_t r = analysis::IntegerSqrt(x);
        EXPECT_LE(r * r, x);
        EXPECT_GT((r + 1) * (r + 1), x);
    }
}
