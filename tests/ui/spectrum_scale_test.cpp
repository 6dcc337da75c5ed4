#include "ui/laid_out_units.h"
#include "ui/spectrum_scale.h"

#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "ui/spectrum_view.h"

#include "support/headless_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using platform::Pixel;
using platform::Rect;
using platform::TextAlign;

std::vector<std::int32_t> Flat(std::int32_t value) { return std::vector<std::int32_t>(analysis::BinCount, value); }

bool Inside(const Rect& box, int x, int y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; }

// 1, 2 or 5 times a power of ten, the smallest that gives at most MaxLevelTicks ticks.
TEST(SpectrumScale, TheStepIsTheSmallestRoundOneThatGivesAFewTicks)
{
    struct Case {
        std::int32_t scale, step;
    };
    const Case cases[] = {
        {10000, 2000}, {43000, 10000}, {50000, 10000}, {59999, 10000}, {60000, 20000}, {71168, 20000},      {1, 1},
        {5, 1},        {6, 2},         {0, 1},         {-7, 1},        {9, 2},         {INT_MAX, 500000000}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelTickStep(c.scale), c.step) << c.scale;
}

// The frame of 192 x 172 pixels at 250 magnitude units a pixel: ticks at 10k .. 40k, each label
// just above its tick (below it where the frame has no room above), the threshold's just above
// the line at the right end; a tick whose box would cover the line is left out.
TEST(SpectrumScale, TicksAndTheThresholdsLabelStandBesideTheirRows)
{
    struct Tick {
        std::int32_t level, y;
        Rect box, textBox;
        const char* text;
    };
    struct Case {
        std::int32_t peak, level;
        std::vector<Tick> ticks;
        Rect thresholdBox;
        const char* thresholdText;
    };
    const Tick tenK{10000, 132, {0, 120, 35, 133}, {5, 120, 35, 132}, "10k"};
    const Tick twentyK{20000, 92, {0, 80, 35, 93}, {5, 80, 35, 92}, "20k"};
    const Tick thirtyK{30000, 52, {0, 40, 35, 53}, {5, 40, 35, 52}, "30k"};
    const Tick fortyK{40000, 12, {0, 0, 35, 13}, {5, 0, 35, 12}, "40k"};
    const Case cases[] = {
        {43000, 9000, {tenK, twentyK, thirtyK, fortyK}, {138, 124, 192, 136}, "thr 9000"},
        // The line on the 20k tick's row: that tick is left out.
        {43000, 20000, {tenK, thirtyK, fortyK}, {138, 80, 192, 92}, "thr 20k"},
        // The line at the top: its label below it, and the 40k tick's box would cover it.
        {20000, 43000, {tenK, twentyK, thirtyK}, {138, 1, 192, 13}, "thr 43k"},
    };
    for (const Case& c : cases) {
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(Flat(1).data(), c.peak, c.level, 192, 172, geometry);
        SpectrumScaleMarks marks;
        ComputeSpectrumScaleMarks(geometry, c.level, {192, 172}, {6, 12}, marks);
        ASSERT_EQ(marks.tickCount, static_cast<int>(c.ticks.size())) << c.level;
        for (int i = 0; i < marks.tickCount; ++i) {
            const Tick& tick = c.ticks[static_cast<std::size_t>(i)];
            EXPECT_EQ(marks.tickLevel[i], tick.level) << c.level << " tick " << i;
            EXPECT_EQ(marks.ticks[i], (SpectrumLabel{tick.box, tick.textBox, TextAlign::Left, tick.text, tick.y}))
                << c.level << " tick " << i;
        }
        EXPECT_EQ(marks.threshold,
                  (SpectrumLabel{c.thresholdBox, c.thresholdBox, TextAlign::Right, c.thresholdText, -1}))
            << c.level;
    }
}

// The base units come back from the frame's size as its template rectangle was laid out with them.
TEST(SpectrumScale, TheFramesSizeGivesTheBaseUnitsItWasLaidOutWith)
{
    for (const platform::BaseUnits units :
         {platform::DefaultBaseUnits, platform::BaseUnits{12, 26}, platform::BaseUnits{7, 15}}) {
        platform::HeadlessDialog window{resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr, units};
        EXPECT_EQ(LaidOutBaseUnits(resources::SpectrumFrame, window.itemSize(resources::SpectrumFrame)), units);
    }
}

class DrawSpectrumScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.ContextLock.create();
        context.analyser.lock.create();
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
};

// Bars above the frame everywhere (each covers its columns' every row): outside the labels' boxes every pixel stays
// ink, and inside them the bars are wiped for the text, the ticks and the window background alone.
TEST_F(DrawSpectrumScaleTest, TheLabelsReadOnTheBackgroundAndLeaveTheBarsAloneAroundThem)
{
    for (const std::int32_t level : {9000, 20000, 43000}) {
        platform::HeadlessDialog window{resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr};
        StoreSpectrumSnapshot(context, Flat(1000000).data());
        context.analyser.peak = 43000;
        SetDetectionLevel(context, level);
        SetRunning(context, 1);
        DrawSpectrum(context, &window);
        const platform::Size size = window.itemSize(resources::SpectrumFrame);
        const platform::RecordingCanvas& canvas = *window.canvas(resources::SpectrumFrame);
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(Flat(1000000).data(), 43000, level, size.width, size.height, geometry);
        SpectrumScaleMarks marks;
        ComputeSpectrumScaleMarks(geometry, level, size, LaidOutBaseUnits(resources::SpectrumFrame, size), marks);
        ASSERT_GE(marks.tickCount, 3) << level;
        std::vector<SpectrumLabel> labels(marks.ticks, marks.ticks + marks.tickCount);
        labels.push_back(marks.threshold);
        std::vector<std::string> texts;
        for (const platform::DrawnText& drawn : canvas.texts())
            texts.push_back(drawn.text);
        std::vector<std::string> expectedTexts;
        for (const SpectrumLabel& label : labels)
            expectedTexts.push_back(label.text);
        EXPECT_EQ(texts, expectedTexts) << level;

        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                bool inABox = false;
                bool tick = false;
                for (const SpectrumLabel& label : labels) {
                    inABox = inABox || Inside(label.box, x, y);
                    tick = tick || (Inside(label.box, x, y) && y == label.tickY && x < LevelTickLength);
                }
                const Pixel shown = canvas.pixel(x, y);
                const bool right =
                    !inABox || tick ? shown == Pixel::Ink : shown == Pixel::Background || shown == Pixel::Text;
                if (!right && ++wrong <= 5)
                    ADD_FAILURE() << level << ": pixel " << x << ", " << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        for (const SpectrumLabel& label : labels) {
            bool text = false;
            for (int y = label.textBox.top; y < label.textBox.bottom; ++y)
                for (int x = label.textBox.left; x < label.textBox.right; ++x)
                    text = text || canvas.pixel(x, y) == Pixel::Text;
            EXPECT_TRUE(text) << level << ": " << label.text;
        }
    }
}

} // namespace
