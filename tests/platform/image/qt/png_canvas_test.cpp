#include "platform/image/qt/png_canvas.h"

#include <QImage>

#include <gtest/gtest.h>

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

} // namespace
