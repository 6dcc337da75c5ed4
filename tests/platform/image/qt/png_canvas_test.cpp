#include "platform/image/qt/png_canvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage Decoded(const std::string& png)
{
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
}

QRgb Rgb(int red, int green, int blue) { return qRgb(red, green, blue); }

TEST(PngCanvas, EncodesAPngOfItsSizeOnWhite)
{
    platform::qt::PngCanvas canvas(320, 200);
    const std::string png = canvas.encode();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const QImage image = Decoded(png);
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 200);
    EXPECT_EQ(image.pixel(0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(image.pixel(319, 199), Rgb(255, 255, 255));
}

TEST(PngCanvas, FillsRectanglesAndDrawsLinesAndDotsInTheirColours)
{
    platform::qt::PngCanvas canvas(100, 100);
    canvas.fillRect({10, 10, 20, 20}, {0, 114, 178});
    canvas.polyline({{40, 50.5}, {90, 50.5}}, {213, 94, 0}, 3.0);
    canvas.dot({20, 80}, 4.0, {0, 158, 115});
    const QImage image = Decoded(canvas.encode());
    EXPECT_EQ(image.pixel(10, 10), Rgb(0, 114, 178));
    EXPECT_EQ(image.pixel(29, 29), Rgb(0, 114, 178));
    EXPECT_EQ(image.pixel(30, 30), Rgb(255, 255, 255));
    EXPECT_EQ(image.pixel(65, 50), Rgb(213, 94, 0));
    EXPECT_EQ(image.pixel(65, 46), Rgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 80), Rgb(0, 158, 115));
    EXPECT_EQ(image.pixel(20, 90), Rgb(255, 255, 255));
}

struct Extent {
    int first = -1; // the first and last column (or row) with ink; -1 for none
    int last = -1;
};

// Where the image has ink, across its columns or down its rows.
Extent InkExtent(const QImage& image, bool rows)
{
    Extent extent;
    for (int i = 0; i < (rows ? image.height() : image.width()); ++i)
        for (int j = 0; j < (rows ? image.width() : image.height()); ++j)
            if (qGray(rows ? image.pixel(j, i) : image.pixel(i, j)) < 160) {
                extent.first = extent.first < 0 ? i : extent.first;
                extent.last = i;
            }
    return extent;
}

// Text is drawn as wide as the canvas measures it, whatever font Qt finds: each anchor and the
// upright turn keep its ink within the width measured from its point.
TEST(PngCanvas, DrawsTextAsWideAsItMeasuresIt)
{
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
        platform::qt::PngCanvas canvas(300, 300);
        const platform::TextStyle style{14, {0, 0, 0}, c.anchor, true, c.upright};
        const double width = canvas.textWidth(text, style);
        ASSERT_GT(width, 40.0);
        EXPECT_GT(width, canvas.textWidth("PA Temp", style));
        canvas.text({150, 150}, text, style);
        const Extent ink = InkExtent(Decoded(canvas.encode()), c.upright);
        ASSERT_GE(ink.first, 0) << "the text has ink";
        // Upright text reads upwards: its start is at the bottom.
        const double start = c.upright ? 150 - (c.from + 1.0) * width : 150 + c.from * width;
        EXPECT_GE(ink.first, std::floor(start) - 1) << static_cast<int>(c.anchor) << c.upright;
        EXPECT_LE(ink.last, std::ceil(start + width)) << static_cast<int>(c.anchor) << c.upright;
        EXPECT_GT(ink.last - ink.first, width * 0.8) << "most of the width is ink";
    }
}

} // namespace
