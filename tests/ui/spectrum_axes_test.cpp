#include "ui/spectrum_axes.h"

#include "analysis/tone_detector.h"
#include "resources/resources.h"
#include "ui/spectrum_view.h"

#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using platform::DrawCommand;
using platform::DrawnText;
using platform::Rect;
using platform::TextAlign;

// Each tone's tick lies in the columns the frame gives the tone's bin, at their centre, for
// every width the frame can have; the group labels' boxes lie between the ticks as the header
// says, and the level's box takes the rest of the strip.
TEST(SpectrumAxes, TicksStandAtTheCentreOfTheirBinsColumnsAndTheLabelsBetweenThem)
{
    struct Case {
        std::int32_t width;
        std::int32_t ticks[DtmfToneCount];
        Rect rowGroup, columnGroup, level;
    };
    const Case cases[] = {
        // The window's strip at 96 dpi: bin 16 covers column 24, bin 31 columns 46 and 47.
        {192, {24, 27, 30, 33, 42, 46, 51, 57}, {0, 0, 41, 10}, {42, 0, 114, 10}, {114, 0, 192, 10}},
        {128, {16, 18, 20, 22, 28, 31, 34, 38}, {0, 0, 27, 10}, {28, 0, 100, 10}, {100, 0, 128, 10}},
        {256, {32, 36, 40, 44, 56, 62, 68, 76}, {0, 0, 55, 10}, {56, 0, 128, 10}, {128, 0, 256, 10}},
        // Four columns a bin: the tick in the second of them.
        {512, {65, 73, 81, 89, 113, 125, 137, 153}, {0, 0, 112, 10}, {113, 0, 185, 10}, {185, 0, 512, 10}},
        {60, {7, 8, 9, 10, 13, 14, 15, 17}, {0, 0, 12, 10}, {13, 0, 60, 10}, {60, 0, 60, 10}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}},
    };
    const std::vector<std::int32_t> magnitudes(analysis::BinCount, 1);
    for (const Case& c : cases) {
        SpectrumAxes axes;
        ComputeSpectrumAxes(9000, 43000, {c.width, 10}, axes);
        SpectrumGeometry frame;
        ComputeSpectrumGeometry(magnitudes.data(), 0, 0, c.width, 100, frame);
        for (int i = 0; i < DtmfToneCount; ++i) {
            const std::int32_t bin = i < 4 ? analysis::RowBins[i] : analysis::ColumnBins[i - 4];
            EXPECT_EQ(axes.toneTickX[i], c.ticks[i]) << c.width << " tone " << i;
            if (frame.barRight[bin] > frame.barLeft[bin]) {
                EXPECT_GE(axes.toneTickX[i], frame.barLeft[bin]) << c.width << " tone " << i;
                EXPECT_LT(axes.toneTickX[i], frame.barRight[bin]) << c.width << " tone " << i;
            }
        }
        EXPECT_EQ(axes.rowGroupBox, c.rowGroup) << c.width;
        EXPECT_EQ(axes.columnGroupBox, c.columnGroup) << c.width;
        EXPECT_EQ(axes.levelBox, c.level) << c.width;
    }
}

// Below 10000 as they are, from there on in whole thousands.
TEST(SpectrumAxes, TheLevelTextGivesTheThresholdAndTheFullScaleInMagnitudeUnits)
{
    struct Case {
        std::int32_t level, scale;
        const char* text;
    };
    const Case cases[] = {
        {9000, 43000, "thr 9000/43k"},
        {9999, 10000, "thr 9999/10k"},
        {30480, 71168, "thr 30k/71k"},
        {0, 10000, "thr 0/10k"},
        {-5, 10000, "thr -5/10k"},
        {INT_MAX, INT_MAX, "thr 2147483k/2147483k"},
        {INT_MIN, 10000, "thr -2147483648/10k"},
    };
    for (const Case& c : cases) {
        SpectrumAxes axes;
        ComputeSpectrumAxes(c.level, c.scale, {192, 10}, axes);
        EXPECT_EQ(axes.levelText, c.text);
    }
}

class DrawSpectrumAxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.ContextLock.create();
        context.analyser.lock.create();
        window.setItemSize(resources::SpectrumFrame, {192, 172});
        window.setItemSize(resources::SpectrumAxis, {192, 10});
        std::vector<std::int32_t> magnitudes(analysis::BinCount, 1);
        magnitudes[20] = 43000;
        StoreSpectrumSnapshot(context, magnitudes.data());
        context.analyser.peak = 43000;
        SetDetectionLevel(context, 9000);
    }
    void TearDown() override
    {
        SetRunning(context, 0);
        SetDetectionLevel(context, 0);
        context.analyser.peak = 0;
        context.analyser.lock.destroy();
        context.ContextLock.destroy();
    }

    DecoderContext& context = TheDecoderContext();
    platform::HeadlessDialog window{resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr};
};

// The strip is filled, then each tone's tick goes down from its top row, then the three labels.
TEST_F(DrawSpectrumAxesTest, EveryRedrawFillsTheStripThenDrawsTheTicksAndTheLabels)
{
    SetRunning(context, 1);
    DrawSpectrum(context, &window);
    const platform::RecordingCanvas* strip = window.canvas(resources::SpectrumAxis);
    ASSERT_NE(strip, nullptr);
    std::vector<DrawCommand> expected = {{DrawCommand::Kind::FillRect, {0, 0, 192, 10}, 0, 0}};
    for (const int x : {24, 27, 30, 33, 42, 46, 51, 57}) {
        expected.push_back({DrawCommand::Kind::MoveTo, {}, x, 0});
        expected.push_back({DrawCommand::Kind::LineTo, {}, x, SpectrumAxisTickLength});
    }
    for (const Rect& box : {Rect{0, 0, 41, 10}, Rect{42, 0, 114, 10}, Rect{114, 0, 192, 10}})
        expected.push_back({DrawCommand::Kind::DrawText, box, 0, 0});
    EXPECT_EQ(strip->commands(), expected);
    EXPECT_EQ(strip->texts(),
              (std::vector<DrawnText>{{{0, 0, 41, 10},
                                       "697\x96"
                                       "941",
                                       TextAlign::Right},
                                      {{42, 0, 114, 10},
                                       "1209\x96"
                                       "1633 Hz",
                                       TextAlign::Left},
                                      {{114, 0, 192, 10}, "thr 9000/43k", TextAlign::Right}}));
    EXPECT_EQ(strip->pixel(24, 0), platform::Pixel::Ink);
    EXPECT_EQ(strip->pixel(24, 1), platform::Pixel::Ink);
    EXPECT_EQ(strip->pixel(24, 2), platform::Pixel::Text); // the row group's label, under its tick
    EXPECT_EQ(strip->pixel(25, 0), platform::Pixel::Background);
}

// Idle, the strip is left as it is, as the frame is.
TEST_F(DrawSpectrumAxesTest, IdleCaptureLeavesTheStripAlone)
{
    DrawSpectrum(context, &window);
    EXPECT_EQ(window.canvas(resources::SpectrumAxis), nullptr);
}

} // namespace
