#include "analysis/magnitude_root.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using analysis::MagnitudeRootByIteration;

namespace {

std::int32_t Root(std::int32_t v)
{
    std::int32_t magnitude = 0;
    analysis::MagnitudeRoots(&v, &magnitude, 1);
    return magnitude;
}

// Compares the two ways over many squares at once, as the analyser calls it.
void ExpectAgreement(const std::vector<std::int32_t>& squares)
{
    std::vector<std::int32_t> magnitudes(squares.size());
    analysis::MagnitudeRoots(squares.data(), magnitudes.data(), static_cast<std::int32_t>(squares.size()));
    for (std::size_t i = 0; i < squares.size(); ++i)
        ASSERT_EQ(magnitudes[i], MagnitudeRootByIteration(squares[i])) << squares[i];
}

} // namespace

TEST(MagnitudeRoot, BranchEdges)
{
    const struct {
        std::int32_t v;
        std::int32_t magnitude;
    } cases[] = {
        {0, 1}, // the iteration ends on 1, not 0
        {1, 16},
        {4194304, 32768}, // last value of the fine branch
        {4194305, 32768}, // first value of the coarse branch: a multiple of 16
        {1020, 511},      // u + 1 = 511^2: the iteration stops one above floor(16 sqrt v)
        {2147483647, 741440},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MagnitudeRootByIteration(c.v), c.magnitude) << c.v;
        EXPECT_EQ(Root(c.v), c.magnitude) << c.v;
    }
}

TEST(MagnitudeRoot, AgreesWithTheIterationOverTheWholeFineBranch)
{
    std::vector<std::int32_t> squares(4194305);
    for (std::int32_t v = 0; v <= 4194304; ++v)
        squares[static_cast<std::size_t>(v)] = v;
    ExpectAgreement(squares);
}

TEST(MagnitudeRoot, AgreesWithTheIterationAroundEverySquareOfTheCoarseBranch)
{
    // Where the iteration can leave floor(sqrt v): next to the squares. Elsewhere, a sample.
    std::vector<std::int32_t> squares;
    for (std::int64_t m = 2048; m * m - 2 <= 2147483647; ++m)
        for (std::int64_t v = m * m - 2; v <= std::min<std::int64_t>(m * m + 1, 2147483647); ++v)
            if (v > 4194304)
                squares.push_back(static_cast<std::int32_t>(v));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> coarse(4194305, 2147483647);
    for (int i = 0; i < 200000; ++i)
        squares.push_back(coarse(random));
    ExpectAgreement(squares);
}
