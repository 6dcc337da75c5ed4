#include "analysis/tone_detector.h"

#include "context/decoder_context.h"
#include "platform/window/headless_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace analysis;

namespace {

using Spectrum = std::array<std::int32_t, BinCount>;

constexpr std::int32_t Loud = 1000;

// One block described by a character: a keypad key (its two tones loud over silence), '.' for
// silence, 'R' for two row tones with one column tone, 'W' for one row tone with two column tones,
// 'r' for a lone row tone.
Spectrum Block(char what)
{
    Spectrum m;
    m.fill(1);
    const std::string layout = KeypadLayout;
    const auto at = layout.find(what);
    if (at != std::string::npos) {
        m[ColumnBins[at % 4]] = Loud;
        m[RowBins[at / 4]] = Loud;
    } else if (what == 'R') {
        m[RowBins[0]] = m[RowBins[2]] = m[ColumnBins[1]] = Loud;
    } else if (what == 'W') {
        m[RowBins[1]] = m[ColumnBins[0]] = m[ColumnBins[3]] = Loud;
    } else if (what == 'r') {
        m[RowBins[3]] = Loud;
    }
    return m;
}

class DetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.ContextLock.create();
        context.MainWindowHandle = &window;
        SetThresholdFactor(context, 8);
        TheToneDetectorState() = {};
    }
    void TearDown() override { context.ContextLock.destroy(); }

    // Runs blocks with ticks 100, 123, 146, ...; returns the keys reported, with their ticks.
    std::vector<platform::PostedMessage> Run(const std::string& blocks)
    {
        std::uint32_t tick = 100;
        for (const char what : blocks) {
            const Spectrum m = Block(what);
            DetectKey(context, m.data(), tick);
            tick += 23;
        }
        std::vector<platform::PostedMessage> posted;
        while (const auto message = window.takeMessage())
            posted.push_back(*message);
        return posted;
    }

    static std::string Keys(const std::vector<platform::PostedMessage>& posted)
    {
        std::string keys;
        for (const auto& message : posted)
            keys += static_cast<char>(message.wParam);
        return keys;
    }

    DecoderContext context;
    platform::HeadlessWindow window;
};

} // namespace

TEST_F(DetectorTest, SilenceGivesNoKeyAndTheLevelOfTheFactor)
{
    TheToneDetectorState() = {'5', '5'};
    EXPECT_EQ(Keys(Run("....")), "");
    EXPECT_EQ(GetDetectionLevel(context), 4); // (17 / 17 * 8) / 2
    EXPECT_EQ(TheToneDetectorState().LastKey, 0);
    EXPECT_EQ(TheToneDetectorState().LastReportedKey, 0);
}

TEST_F(DetectorTest, FactorOneOverSilenceSeesEveryToneAndNoKey)
{
    SetThresholdFactor(context, 1);
    EXPECT_EQ(Keys(Run("...")), "");
    EXPECT_EQ(GetDetectionLevel(context), 0);
    EXPECT_EQ(context.PrevColumnMask, 0xF);
    EXPECT_EQ(context.PrevRowMask, 0xF);
}

TEST_F(DetectorTest, ToneEqualToTheLevelIsAbsent)
{
    // Noise bins at 100 give the level (1700 / 17 * 8) / 2 = 400.
    Spectrum m;
    m.fill(100);
    m[ColumnBins[1]] = m[RowBins[1]] = 400;
    DetectKey(context, m.data(), 1);
    DetectKey(context, m.data(), 2);
    EXPECT_EQ(GetDetectionLevel(context), 400);
    EXPECT_EQ(context.PrevColumnMask, 0);
    m[ColumnBins[1]] = m[RowBins[1]] = 401;
    DetectKey(context, m.data(), 3);
    DetectKey(context, m.data(), 4);
    EXPECT_EQ(Keys(Run("")), "5");
}

TEST_F(DetectorTest, SequencesOfBlocks)
{
    const struct {
        const char* blocks;
        const char* reported;
    } cases[] = {
        {"5", ""},                  // a key in one block only
        {".5.5.", ""},
        {"55", "5"},                // reported on its second block
        {"5555555555", "5"},        // held: once
        {"55.55", "55"},            // re-armed by a block without a key
        {"55255", "5"},             // a lone 2 confirms nothing and does not re-arm 5
        {"5522", "52"},             // a different key without a gap
        {"55R55", "55"},            // two row tones re-arm
        {"55W55", "55"},            // two column tones re-arm
        {"55r55", "55"},            // a tone in one group only re-arms
        {"RRRWWW", ""},
        {"*0#D*0#D", ""},
        {"**00##DD", "*0#D"},
    };
    for (const auto& c : cases) {
        TheToneDetectorState() = {};
        context.PrevColumnMask = context.PrevRowMask = 0;
        EXPECT_EQ(Keys(Run(c.blocks)), c.reported) << c.blocks;
    }
}

TEST_F(DetectorTest, ReportCarriesTheConfirmingBlocksTick)
{
    const auto posted = Run("..99");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, KeyMessage);
    EXPECT_EQ(posted[0].wParam, static_cast<platform::WParam>('9'));
    EXPECT_EQ(posted[0].lParam, 100 + 3 * 23);
}

TEST_F(DetectorTest, FirstBlockAfterAStartNeverReports)
{
    // The previous capture ended inside a held 5 that had not been reported yet.
    TheToneDetectorState() = {'5', 0};
    context.PrevColumnMask = context.PrevRowMask = 0; // as a start leaves them
    EXPECT_EQ(Keys(Run("5")), "");
    EXPECT_EQ(Keys(Run("5")), "5");
}

TEST_F(DetectorTest, ReportedKeyIsNotRepeatedAcrossARestart)
{
    EXPECT_EQ(Keys(Run("55")), "5");
    context.PrevColumnMask = context.PrevRowMask = 0;
    EXPECT_EQ(Keys(Run("555")), "");
    EXPECT_EQ(Keys(Run(".55")), "5");
}

TEST_F(DetectorTest, LostPostStillCountsAsReported)
{
    context.MainWindowHandle = nullptr;
    EXPECT_EQ(Keys(Run("55")), "");
    EXPECT_EQ(TheToneDetectorState().LastReportedKey, '5');
}
