#include "ui/spectrum_view.h"

#include "ui/laid_out_units.h"
#include "ui/spectrum_scale.h"

#include "resources/resources.h"
#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using platform::DrawCommand;
using platform::Pixel;

std::vector<std::int32_t> Flat(std::int32_t value) { return std::vector<std::int32_t>(analysis::BinCount, value); }

TEST(SpectrumGeometry, WorkedExample)
{
    std::vector<std::int32_t> magnitudes = Flat(1);
    magnitudes[0] = 43000;
    magnitudes[1] = 1999;
    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes.data(), 43000, 9000, 192, 172, geometry);
    EXPECT_EQ(geometry.SpectrumScale, 43000);
    EXPECT_DOUBLE_EQ(geometry.unitsPerPixel, 250.0);
    EXPECT_EQ(geometry.barTop[0], 0);
    EXPECT_EQ(geometry.barTop[1], 165);
    EXPECT_EQ(geometry.barTop[2], 172); // magnitude 1: nothing visible
    EXPECT_EQ(geometry.thresholdY, 136);
}

TEST(SpectrumGeometry, ScaleIsTheLargerOfPeakAndLevelButAtLeastTheFloor)
{
    struct Case {
        std::int32_t peak, level, scale;
    };
    const Case cases[] = {
        {0, 0, 10000},         {5000, 3000, 10000}, {9999, 10000, 10000},  {10001, 3, 10001},
        {12000, 30000, 30000}, {-5, -7, 10000},     {INT_MAX, 0, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSpectrumScale(c.peak, c.level), c.scale) << c.peak << ", " << c.level;
}

TEST(SpectrumGeometry, FullScaleCanFallJustShortOfTheTop)
{
    // 12886 / 128.86 is 99.99999999999999 in double precision.
    std::vector<std::int32_t> magnitudes = Flat(12886);
    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes.data(), 12886, 12886, 128, 100, geometry);
    EXPECT_EQ(geometry.barTop[0], 1);
    EXPECT_EQ(geometry.thresholdY, 1);
    // A level above the peak becomes the scale.
    ComputeSpectrumGeometry(magnitudes.data(), 11000, 12886, 128, 100, geometry);
    EXPECT_EQ(geometry.SpectrumScale, 12886);
    EXPECT_EQ(geometry.thresholdY, 1);
}

TEST(SpectrumGeometry, BinsSplitTheWidthAsEvenlyAsIntegerDivisionAllows)
{
    const std::vector<std::int32_t> magnitudes = Flat(1);
    for (const std::int32_t width : {128, 192, 256, 100, 1, 0}) {
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(magnitudes.data(), 0, 0, width, 50, geometry);
        EXPECT_EQ(geometry.barLeft[0], 0) << width;
        for (std::int32_t k = 1; k < analysis::BinCount; ++k)
            EXPECT_EQ(geometry.barLeft[k], geometry.barRight[k - 1]) << width << " bin " << k;
        EXPECT_EQ(geometry.barRight[analysis::BinCount - 1], width);
        for (std::int32_t k = 0; k < analysis::BinCount; ++k) {
            const std::int32_t columns = geometry.barRight[k] - geometry.barLeft[k];
            if (width == 128) {
                EXPECT_EQ(columns, 1);
            } else if (width == 256) {
                EXPECT_EQ(columns, 2);
            } else if (width == 192) {
                EXPECT_EQ(columns, k % 2 == 0 ? 1 : 2) << k;
            } else {
                EXPECT_LE(columns, 1) << width; // narrower than 128: some bins get no column
            }
        }
    }
}

TEST(SpectrumGeometry, BarsReachingAboveTheFrameAreCutAtItsTop)
{
    std::vector<std::int32_t> magnitudes = Flat(1);
    magnitudes[3] = 90000; // from a newer block than the peak
    magnitudes[4] = INT_MAX;
    magnitudes[5] = -400; // nothing below zero is drawn
    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes.data(), 43000, 9000, 192, 172, geometry);
    EXPECT_EQ(geometry.barTop[3], -1);
    EXPECT_EQ(geometry.barTop[4], -1);
    EXPECT_EQ(geometry.barTop[5], 172);
    ComputeSpectrumGeometry(magnitudes.data(), 43000, 9000, 192, INT_MAX, geometry);
    // The tallest frame there can be: the quotients stay defined.
    EXPECT_EQ(geometry.barTop[4], -1);
    EXPECT_EQ(geometry.barTop[0], INT_MAX - 49941); // 1 / (43000 / INT_MAX)
}

TEST(SpectrumGeometry, AFrameWithoutHeightDrawsNothingInside)
{
    const std::vector<std::int32_t> magnitudes = Flat(50000);
    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes.data(), 50000, 9000, 192, 0, geometry);
    EXPECT_EQ(geometry.barTop[0], 0);
    EXPECT_EQ(geometry.thresholdY, 0);
}

class DrawSpectrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.ContextLock.create();
        context.analyser.lock.create();
        window.setItemSize(resources::SpectrumFrame, {192, 172});
    }
    void TearDown() override
    {
        SetRunning(context, 0);
        SetDetectionLevel(context, 0);
        context.analyser.peak = 0;
        context.analyser.lock.destroy();
        context.ContextLock.destroy();
    }
    void Feed(const std::vector<std::int32_t>& magnitudes, std::int32_t peak, std::int32_t level)
    {
        StoreSpectrumSnapshot(context, magnitudes.data());
        context.analyser.peak = peak;
        SetDetectionLevel(context, level);
    }
    const platform::RecordingCanvas& Canvas() { return *window.canvas(resources::SpectrumFrame); }

    DecoderContext& context = TheDecoderContext();
    platform::HeadlessDialog window{resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr};
};

TEST_F(DrawSpectrumTest, IdleCaptureDrawsNothing)
{
    Feed(Flat(20000), 20000, 9000);
    DrawSpectrum(context, &window);
    EXPECT_EQ(window.canvas(resources::SpectrumFrame), nullptr);
}

TEST_F(DrawSpectrumTest, FillsThenDrawsEveryColumnThenTheThreshold)
{
    std::vector<std::int32_t> magnitudes = Flat(1);
    magnitudes[1] = 1999;
    Feed(magnitudes, 43000, 9000);
    SetRunning(context, 1);
    DrawSpectrum(context, &window);
    const std::vector<DrawCommand>& commands = Canvas().commands();
    const std::size_t threshold = 1u + 2u * 192u; // after the fill and the bars; the scale after it
    ASSERT_GT(commands.size(), threshold + 2u);
    EXPECT_EQ(commands.front(), (DrawCommand{DrawCommand::Kind::FillRect, {0, 0, 192, 172}, 0, 0}));
    // Bin 1 covers columns 1 and 2.
    EXPECT_EQ(commands[3], (DrawCommand{DrawCommand::Kind::MoveTo, {}, 1, 172}));
    EXPECT_EQ(commands[4], (DrawCommand{DrawCommand::Kind::LineTo, {}, 1, 165}));
    EXPECT_EQ(commands[6], (DrawCommand{DrawCommand::Kind::LineTo, {}, 2, 165}));
    EXPECT_EQ(commands[threshold], (DrawCommand{DrawCommand::Kind::MoveTo, {}, 0, 136}));
    EXPECT_EQ(commands[threshold + 1], (DrawCommand{DrawCommand::Kind::LineTo, {}, 192, 136}));
    EXPECT_EQ(commands[threshold + 2].kind, DrawCommand::Kind::FillRect); // the first label's box

    // The bar covers y = 171 up to 166; the line every column of row 136.
    EXPECT_EQ(Canvas().pixel(1, 171), Pixel::Ink);
    EXPECT_EQ(Canvas().pixel(2, 166), Pixel::Ink);
    EXPECT_EQ(Canvas().pixel(2, 165), Pixel::Background);
    EXPECT_EQ(Canvas().pixel(3, 171), Pixel::Background);
    EXPECT_EQ(Canvas().pixel(191, 136), Pixel::Ink);
}

TEST_F(DrawSpectrumTest, ABarAboveTheScaleFillsItsColumnsAndNoMore)
{
    std::vector<std::int32_t> magnitudes = Flat(1);
    magnitudes[0] = 1000000;
    Feed(magnitudes, 43000, 9000);
    SetRunning(context, 1);
    DrawSpectrum(context, &window);
    EXPECT_EQ(Canvas().commands()[2], (DrawCommand{DrawCommand::Kind::LineTo, {}, 0, -1}));
    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes.data(), 43000, 9000, 192, 172, geometry);
    SpectrumScaleMarks marks;
    ComputeSpectrumScaleMarks(geometry, 9000, {192, 172}, LaidOutBaseUnits(resources::SpectrumFrame, {192, 172}),
                              marks);
    const auto inATickLabel = [&marks](int y) {
        for (int i = 0; i < marks.tickCount; ++i) {
            if (y >= marks.ticks[i].box.top && y < marks.ticks[i].box.bottom)
                return true;
        }
        return false;
    };
    for (int y = 0; y < 172; ++y) {
        if (!inATickLabel(y)) { // the scale's labels at the left edge are drawn over the bar
            EXPECT_EQ(Canvas().pixel(0, y), Pixel::Ink) << y;
        }
    }
    EXPECT_EQ(Canvas().pixel(1, 0), Pixel::Background);
}

TEST_F(DrawSpectrumTest, AWindowWithoutTheFrameIsLeftAlone)
{
    platform::HeadlessDialog other{resources::AboutDialogTemplate, nullptr, nullptr};
    Feed(Flat(20000), 20000, 9000);
    SetRunning(context, 1);
    DrawSpectrum(context, &other);
    DrawSpectrum(context, nullptr);
    EXPECT_FALSE(other.hasItem(resources::SpectrumFrame));
}

} // namespace
