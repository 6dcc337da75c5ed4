#include "analysis/tone_detector.h"

#include "analysis/key_figures.h"
#include "analysis/talk_off_guard.h"
#include "context/decoder_context.h"
#include "platform/window/headless_window.h"

#include "reference_detector.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace analysis;

namespace {

using Spectrum = std::array<std::int32_t, BinCount>;

constexpr std::int32_t Loud = 1000;

// One block described by a character: a keypad key (its two tones loud over silence), '.' for
// silence, 'R' for two row tones with one column tone, 'W' for one row tone with two column tones,
// 'r' for a lone row tone, 'x' for key 5 with a third tone as loud far from both (a chord, which
// the talk-off guard rejects).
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
    } else if (what == 'x') {
        m = Block('5');
        m[60] = Loud;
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

    // The message the latest block posted, without waiting for one.
    std::optional<platform::PostedMessage> Posted() { return window.takeMessage(); }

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
    TheToneDetectorState() = {'5', '5', {}};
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
        {"5", ""},                        // a key in one block only
        {".5.5.", ""},       {"55", "5"}, // reported on its second block
        {"5555555555", "5"},              // held: once
        {"55.55", "55"},                  // re-armed by a block without a key
        {"55255", "5"},                   // a lone 2 confirms nothing and does not re-arm 5
        {"5522", "52"},                   // a different key without a gap
        {"55R55", "55"},                  // two row tones re-arm
        {"55W55", "55"},                  // two column tones re-arm
        {"55r55", "55"},                  // a tone in one group only re-arms
        {"RRRWWW", ""},      {"*0#D*0#D", ""}, {"**00##DD", "*0#D"},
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
    TheToneDetectorState() = {'5', 0, {}};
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

TEST_F(DetectorTest, GuardRejectsCandidatesWithoutReArmingAHeldKey)
{
    const struct {
        const char* blocks;
        const char* guardOff;
        const char* guardOn;
    } cases[] = {
        {"55", "5", "5"},       // a pair over silence passes
        {"xx", "5", ""},        // a chord is a key only without the guard
        {"5x5", "5", ""},       // a rejected block breaks the confirmation
        {"x55", "5", "5"},      // and is no first block of a key
        {"55x55", "5", "5"},    // a held key that fails one block is still reported once
        {"55x.55", "55", "55"}, // a block without a key re-arms as before
        {"55..xx", "55", "5"},
    };
    for (const auto& c : cases)
        for (const bool guard : {false, true}) {
            TheToneDetectorState() = {};
            context.PrevColumnMask = context.PrevRowMask = 0;
            context.TalkOffGuard = guard ? 1 : 0;
            EXPECT_EQ(Keys(Run(c.blocks)), guard ? c.guardOn : c.guardOff) << c.blocks << " guard " << guard;
        }
}

// Random blocks, most repeating the previous block's tones so that keys get confirmed: noise
// at one of three levels, then no tone, a key, two rows, two columns or a lone tone, each tone
// with neighbours and sometimes a far peak (so the guard passes some keys and fails others).
class RandomSpectra {
public:
    explicit RandomSpectra(std::uint32_t seed) : random_(seed) {}

    Spectrum next()
    {
        if (Chance(0.3))
            NewTones();
        Spectrum m;
        const std::int32_t noise = std::array{1, 60, 3000}[Pick(0, 2)];
        for (auto& value : m)
            value = Pick(1, noise);
        for (const std::int32_t bin : tones_) {
            const std::int32_t magnitude = Pick(500, 120000);
            m[bin] = std::max(m[bin], magnitude);
            m[bin - 1] = std::max(m[bin - 1], magnitude / Pick(2, 5));
            m[bin + 1] = std::max(m[bin + 1], magnitude / Pick(2, 5));
        }
        if (!tones_.empty() && Chance(0.2))
            m[Pick(2, BinCount - 1)] = Pick(500, 120000);
        return m;
    }

private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    std::int32_t Pick(std::int32_t low, std::int32_t high)
    {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random_);
    }

    void NewTones()
    {
        tones_.clear();
        const std::int32_t rows = std::array{0, 1, 1, 1, 2}[Pick(0, 4)],
                           columns = std::array{0, 1, 1, 1, 2}[Pick(0, 4)];
        for (std::int32_t i = 0; i < rows; ++i)
            tones_.push_back(RowBins[Pick(0, 3)]);
        for (std::int32_t i = 0; i < columns; ++i)
            tones_.push_back(ColumnBins[Pick(0, 3)]);
    }

    std::mt19937 random_;
    std::vector<std::int32_t> tones_;
};

TEST_F(DetectorTest, GuardOffDecidesExactlyAsTheAlgorithmOnRandomSpectra)
{
    RandomSpectra spectra(2024);
    reference::Detector expected;
    std::int32_t reports = 0;
    for (std::uint32_t tick = 0; tick < 20000; ++tick) {
        if (tick % 500 == 0)
            SetThresholdFactor(context, static_cast<std::int32_t>(tick / 500 % 20 + 1));
        const Spectrum m = spectra.next();
        DetectKey(context, m.data(), tick);
        const auto reported = expected.step(m.data(), GetThresholdFactor(context));
        const auto posted = Posted();
        ASSERT_EQ(posted.has_value(), reported.has_value()) << tick;
        if (posted) {
            ASSERT_EQ(posted->wParam, static_cast<platform::WParam>(*reported)) << tick;
            ASSERT_EQ(posted->lParam, static_cast<platform::LParam>(tick));
            ++reports;
        }
        ASSERT_EQ(GetDetectionLevel(context), expected.level) << tick;
        ASSERT_EQ(context.PrevColumnMask, expected.prevColumnMask) << tick;
        ASSERT_EQ(context.PrevRowMask, expected.prevRowMask) << tick;
        ASSERT_EQ(TheToneDetectorState().LastKey, expected.lastKey) << tick;
        ASSERT_EQ(TheToneDetectorState().LastReportedKey, expected.lastReportedKey) << tick;
    }
    EXPECT_GT(reports, 500); // the blocks do exercise the reporting
}

// Takes what it is told of, with whether the key's message was already posted when it was.
class KeysTold final : public KeyObserver {
public:
    explicit KeysTold(platform::HeadlessWindow& window) : window_(window) {}

    void keyConfirmed(char key, std::uint32_t arrivalTick, const KeyFigures& figures) override
    {
        keys.push_back({key, arrivalTick, figures, window_.takeMessage().has_value()});
    }

    struct Told {
        char key;
        std::uint32_t tick;
        KeyFigures figures;
        bool afterItsMessage;
    };
    std::vector<Told> keys;

private:
    platform::HeadlessWindow& window_;
};

// With an observer the detector decides as without one, and tells it of each key it posts, just
// before the message, with the figures of the confirming block.
TEST_F(DetectorTest, AKeyObserverIsToldOfEachKeyBeforeItsMessageAndChangesNoDecision)
{
    KeysTold told(window);
    context.keyObserver = &told;
    RandomSpectra spectra(2024);
    reference::Detector expected;
    std::int32_t reports = 0;
    for (std::uint32_t tick = 0; tick < 20000; ++tick) {
        const Spectrum m = spectra.next();
        DetectKey(context, m.data(), tick);
        const auto reported = expected.step(m.data(), GetThresholdFactor(context));
        const auto posted = Posted();
        ASSERT_EQ(posted.has_value(), reported.has_value()) << tick;
        ASSERT_EQ(told.keys.size(), static_cast<std::size_t>(reports + (posted ? 1 : 0))) << tick;
        ASSERT_EQ(GetDetectionLevel(context), expected.level) << tick;
        ASSERT_EQ(TheToneDetectorState().LastReportedKey, expected.lastReportedKey) << tick;
        if (!posted)
            continue;
        const auto& key = told.keys.back();
        ASSERT_EQ(posted->wParam, static_cast<platform::WParam>(*reported)) << tick;
        EXPECT_EQ(key.key, *reported) << tick;
        EXPECT_EQ(key.tick, tick);
        EXPECT_FALSE(key.afterItsMessage) << tick;
        const auto rows = static_cast<unsigned>(context.PrevRowMask),
                   columns = static_cast<unsigned>(context.PrevColumnMask);
        const KeyFigures figures = MeasureKeyFigures(m.data(), std::countr_zero(rows), std::countr_zero(columns));
        EXPECT_EQ(key.figures.lowDbfs, figures.lowDbfs) << tick;
        EXPECT_EQ(key.figures.highDbfs, figures.highDbfs) << tick;
        EXPECT_EQ(key.figures.twistDb, figures.twistDb) << tick;
        EXPECT_EQ(key.figures.snrDb, figures.snrDb) << tick;
        ++reports;
    }
    EXPECT_GT(reports, 500);
    context.keyObserver = nullptr;
}

TEST_F(DetectorTest, GuardOnReportsOnlyKeysOfTwoBlocksThatPassIt)
{
    context.TalkOffGuard = 1;
    RandomSpectra spectra(7);
    // The previous block's key if it was a single candidate that passed the guard, else 0.
    char previousPassed = 0;
    std::int32_t reports = 0, rejected = 0;
    for (std::uint32_t tick = 0; tick < 20000; ++tick) {
        const Spectrum m = spectra.next();
        const TalkOffHistory before = TheToneDetectorState().talkOff;
        DetectKey(context, m.data(), tick);
        char passed = 0;
        const auto rows = static_cast<unsigned>(context.PrevRowMask),
                   columns = static_cast<unsigned>(context.PrevColumnMask);
        if (std::popcount(rows) == 1 && std::popcount(columns) == 1) {
            const std::int32_t row = std::countr_zero(rows), column = std::countr_zero(columns);
            if (CheckTalkOff(m.data(), row, column, before) == GuardVerdict::Passed)
                passed = KeypadLayout[column + 4 * row];
            else
                ++rejected;
        }
        if (const auto posted = Posted()) {
            ASSERT_NE(passed, 0) << tick;
            ASSERT_EQ(posted->wParam, static_cast<platform::WParam>(passed)) << tick;
            ASSERT_EQ(previousPassed, passed) << tick;
            ++reports;
        }
        previousPassed = passed;
    }
    EXPECT_GT(reports, 200);
    EXPECT_GT(rejected, 1000);
}
