// What every PNG canvas must draw, written once and run on each backend: Qt's on Linux, GDI+'s
// under Wine. Each test program instantiates the suite for its backend:
// INSTANTIATE_TYPED_TEST_SUITE_P(Name, PngCanvasConformance, TheBackend), where TheBackend
// names its canvas (`Canvas`, made from a width and a height, with whatever the backend needs
// already started) and reads a PNG back with a reader of its own (`Decode`).
#pragma once

#include "platform/image/image_canvas.h"

#include "support/decoded_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

template <typename Backend> class PngCanvasConformance : public testing::Test {
};

TYPED_TEST_SUITE_P(PngCanvasConformance);

namespace png_canvas_conformance {

inline int Grey(platform::Rgb colour) { return (colour.red * 11 + colour.green * 16 + colour.blue * 5) / 32; }

struct Extent {
    int first = -1; // the first and last column (or row) with ink; -1 for none
    int last = -1;
};

// Where the image has ink, across its columns or down its rows.
inline Extent InkExtent(const DecodedImage& image, bool rows)
{
    Extent extent;
    for (int i = 0; i < (rows ? image.height : image.width); ++i)
        for (int j = 0; j < (rows ? image.width : image.height); ++j)
            if (Grey(rows ? image.at(j, i) : image.at(i, j)) < 160) {
                extent.first = extent.first < 0 ? i : extent.first;
                extent.last = i;
            }
    return extent;
}

constexpr platform::Rgb White{255, 255, 255};

} // namespace png_canvas_conformance

TYPED_TEST_P(PngCanvasConformance, EncodesAPngOfItsSizeOnWhite)
{
    using png_canvas_conformance::White;
    typename TypeParam::Canvas canvas(320, 200);
    const std::string png = canvas.encode();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const DecodedImage image = TypeParam::Decode(png);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.at(0, 0), White);
    EXPECT_EQ(image.at(319, 199), White);
}

TYPED_TEST_P(PngCanvasConformance, FillsRectanglesAndDrawsLinesAndDotsInTheirColours)
{
    using png_canvas_conformance::White;
    typename TypeParam::Canvas canvas(100, 100);
    canvas.fillRect({10, 10, 20, 20}, {0, 114, 178});
    canvas.polyline({{40, 50.5}, {90, 50.5}}, {213, 94, 0}, 3.0);
    canvas.dot({20, 80}, 4.0, {0, 158, 115});
    const DecodedImage image = TypeParam::Decode(canvas.encode());
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.at(10, 10), (platform::Rgb{0, 114, 178}));
    EXPECT_EQ(image.at(29, 29), (platform::Rgb{0, 114, 178}));
    EXPECT_EQ(image.at(30, 30), White);
    EXPECT_EQ(image.at(9, 9), White);
    EXPECT_EQ(image.at(65, 50), (platform::Rgb{213, 94, 0}));
    EXPECT_EQ(image.at(65, 46), White);
    EXPECT_EQ(image.at(20, 80), (platform::Rgb{0, 158, 115}));
    EXPECT_EQ(image.at(20, 90), White);
}

// Text is drawn as wide as the canvas measures it, whatever font the backend finds: each
// anchor and the upright turn keep its ink within the width measured from its point.
TYPED_TEST_P(PngCanvasConformance, DrawsTextAsWideAsItMeasuresIt)
{
    using png_canvas_conformance::InkExtent;
    const std::string text = "PA Temp (\xC2\xB0"
                             "C)";
    const struct {
        platform::TextAnchor anchor;
        bool upright;
        double from; // the start of the measured extent, in widths from the point
    } cases[] = {
        {platform::TextAnchor::Start, false, 0.0},
        {platform::TextAnchor::Middle, false, -0.5},
        {platform::TextAnchor::End, false, -1.0},
        {platform::TextAnchor::Middle, true, -0.5},
    };
    for (const auto& c : cases) {
        typename TypeParam::Canvas canvas(300, 300);
        const platform::TextStyle style{14, {0, 0, 0}, c.anchor, true, c.upright};
        const double width = canvas.textWidth(text, style);
        ASSERT_GT(width, 40.0);
        EXPECT_GT(width, canvas.textWidth("PA Temp", style));
        canvas.text({150, 150}, text, style);
        const png_canvas_conformance::Extent ink = InkExtent(TypeParam::Decode(canvas.encode()), c.upright);
        ASSERT_GE(ink.first, 0) << "the text has ink";
        // Upright text reads upwards: its start is at the bottom.
        const double start = c.upright ? 150 - (c.from + 1.0) * width : 150 + c.from * width;
        EXPECT_GE(ink.first, std::floor(start) - 1) << static_cast<int>(c.anchor) << c.upright;
        EXPECT_LE(ink.last, std::ceil(start + width)) << static_cast<int>(c.anchor) << c.upright;
        EXPECT_GT(ink.last - ink.first, width * 0.8) << "most of the width is ink";
    }
}

// The text's point is on its baseline: ink of capitals stands above it, nearly the size
// high, and none of it hangs far below.
TYPED_TEST_P(PngCanvasConformance, PutsTheBaselineOfTextAtItsPoint)
{
    using png_canvas_conformance::InkExtent;
    typename TypeParam::Canvas canvas(200, 100);
    canvas.text({20, 60}, "HEH", {20, {0, 0, 0}, platform::TextAnchor::Start, false, false});
    const png_canvas_conformance::Extent ink = InkExtent(TypeParam::Decode(canvas.encode()), true);
    ASSERT_GE(ink.first, 0) << "the text has ink";
    EXPECT_LE(ink.last, 60) << "no ink below the baseline";
    EXPECT_GE(ink.last, 58) << "the capitals stand on it";
    EXPECT_LE(ink.first, 60 - 12) << "capitals most of the size high";
}

REGISTER_TYPED_TEST_SUITE_P(PngCanvasConformance, EncodesAPngOfItsSizeOnWhite,
                            FillsRectanglesAndDrawsLinesAndDotsInTheirColours, DrawsTextAsWideAsItMeasuresIt,
                            PutsTheBaselineOfTextAtItsPoint);
