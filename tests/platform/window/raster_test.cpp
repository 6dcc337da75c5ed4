#include "platform/window/raster.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Line(int x0, int y0, int x1, int y1)
{
    Points points;
    platform::RasterLine(x0, y0, x1, y1, [&](int x, int y) { points.emplace_back(x, y); });
    return points;
}

Points ClippedLine(int x0, int y0, int x1, int y1, platform::Size size)
{
    Points points;
    platform::RasterLineClipped(x0, y0, x1, y1, size, [&](int x, int y) { points.emplace_back(x, y); });
    return points;
}

TEST(RasterLine, LeavesOutTheEndPoint)
{
    EXPECT_EQ(Line(2, 5, 2, 2), (Points{{2, 5}, {2, 4}, {2, 3}}));
    EXPECT_EQ(Line(0, 1, 3, 1), (Points{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(Line(0, 0, 3, 3), (Points{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(Line(4, 4, 4, 4).empty());
}

TEST(RasterLine, ClippedLinesKeepOnlyTheSurfacesPixels)
{
    const platform::Size size{3, 4};
    // From the row below the surface up past its top: every row, from the bottom.
    EXPECT_EQ(ClippedLine(1, 4, 1, -1000000000, size), (Points{{1, 3}, {1, 2}, {1, 1}, {1, 0}}));
    EXPECT_EQ(ClippedLine(1, 4, 1, 2, size), (Points{{1, 3}}));
    EXPECT_TRUE(ClippedLine(5, 4, 5, 0, size).empty());
    EXPECT_EQ(ClippedLine(-5, 0, 100, 0, size), (Points{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(ClippedLine(2, 0, -3, 0, size), (Points{{2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(ClippedLine(-1, -1, 2, 2, size), (Points{{0, 0}, {1, 1}}));
}

TEST(ClipRect, CutsToTheSurface)
{
    EXPECT_EQ(platform::ClipRect({-2, -2, 10, 10}, {4, 3}), (platform::Rect{0, 0, 4, 3}));
    const platform::Rect outside = platform::ClipRect({5, 5, 8, 8}, {4, 3});
    EXPECT_EQ(outside.right - outside.left, 0);
}

} // namespace
