#include "platform/window/dialog_units.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using platform::BaseUnits;
using platform::DialogRect;
using platform::Rect;

TEST(MulDiv, RoundsHalfAwayFromZeroAndSaturates)
{
    struct Case {
        int value, numerator, denominator, expected;
    };
    const Case cases[] = {
        {383, 6, 4, 575},
        {169, 13, 8, 275},
        {115, 13, 8, 187},
        {1, 6, 4, 2},
        {-1, 6, 4, -2},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {5, -1, 2, -3},
        {INT_MAX, 2, 1, INT_MAX},
        {INT_MIN, 2, 1, INT_MIN},
        {7, 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
}

TEST(DialogUnits, BaseWidthComesFromTheAlphabetHalvedAndRounded)
{
    EXPECT_EQ(platform::BaseUnitsFromAlphabet(316, 13), (BaseUnits{6, 13}));
    EXPECT_EQ(platform::BaseUnitsFromAlphabet(312, 13), (BaseUnits{6, 13})); // (12 + 1) / 2
    EXPECT_EQ(platform::BaseUnitsFromAlphabet(285, 12), (BaseUnits{5, 12})); // 10.96 -> 10 -> 5
    EXPECT_EQ(platform::BaseUnitsFromAlphabet(286, 12), (BaseUnits{6, 12})); // 11 -> 6
}

TEST(DialogUnits, EachEdgeIsScaledOnItsOwn)
{
    // The main window: 383 x 169 units with 6 x 13 base units.
    EXPECT_EQ(platform::DialogRectToPixels(DialogRect{0, 0, 383, 169}, platform::DefaultBaseUnits),
              (Rect{0, 0, 575, 275}));
    // The spectrum frame at 7, 47 and 128 x 115 units.
    EXPECT_EQ(platform::DialogRectToPixels(DialogRect{7, 47, 128, 115}, platform::DefaultBaseUnits),
              (Rect{11, 76, 11 + 192, 76 + 187}));
}

TEST(DialogUnits, PointSizesBecomePixelHeightsAsFontsAreRequested)
{
    EXPECT_EQ(platform::PointsToPixels(8, 96), 11);
    EXPECT_EQ(platform::PointsToPixels(8, 120), 13);
    EXPECT_EQ(platform::PointsToPixels(9, 96), 12);
}

} // namespace
