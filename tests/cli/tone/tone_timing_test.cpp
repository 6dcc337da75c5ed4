#include "cli/tone/tone_timing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace cli;
using testing::HasSubstr;

namespace {

struct TimingCase {
    const char* name;
    std::int32_t toneMs, pauseMs, gapMs;
    std::vector<std::string> frames;
    std::vector<std::string> warned; // a piece of each warning expected, in order
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class ToneTimings : public testing::TestWithParam<TimingCase> {};

} // namespace

TEST(ToneTiming, BoundsAreWholeBlocksAtTheReceiversRate)
{
    // 767 samples (69.6 ms) and 511 samples (46.3 ms) at 11025 Hz, in whole milliseconds.
    EXPECT_EQ(ConfirmedToneMs, 70);
    EXPECT_EQ(WholeBlockPauseMs, 47);
    EXPECT_GE(ConfirmedToneMs * 11025, (3 * 256 - 1) * 1000);
    EXPECT_LT((ConfirmedToneMs - 1) * 11025, (3 * 256 - 1) * 1000);
}

TEST_P(ToneTimings, WarnOfWhatTheReceiverMayNotDecode)
{
    const TimingCase& c = GetParam();
    tonegen::ToneOptions tone;
    tone.toneMs = c.toneMs;
    tone.pauseMs = c.pauseMs;
    tone.frameGapMs = c.gapMs;
    const std::vector<std::string> warnings = ToneTimingWarnings(tone, c.frames);
    ASSERT_EQ(warnings.size(), c.warned.size()) << testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i)
        EXPECT_THAT(warnings[i], HasSubstr(c.warned[i]));
}

INSTANTIATE_TEST_SUITE_P(
    , ToneTimings,
    testing::Values(
        TimingCase{"defaults", 100, 100, 6000, {"0A2D96", "112233"}, {}},
        // 100 + 100 + 4824 - 23.2 ms between the keys on either side of the gap: more than 5 s.
        TimingCase{"shortestGap", 100, 100, 4824, {"0A2D96"}, {}},
        TimingCase{"gapTooShort",
                   100,
                   100,
                   4823,
                   {"0A2D96"},
                   {"with a gap of 4823 ms the last key of one frame and the first of the next can arrive 4.9998 s "
                    "apart"}},
        TimingCase{"gapOfFourSeconds", 100, 100, 4000, {"0A2D96"}, {"a gap of at least 4824 ms"}},
        TimingCase{"longerKeysNeedLessGap", 300, 300, 4500, {"00"}, {}},
        TimingCase{"shortestTone", 70, 100, 6000, {"0A2D96"}, {}},
        TimingCase{
            "toneTooShort",
            69,
            100,
            6000,
            {"0A2D96"},
            {"a tone of 69 ms may be missed: the receiver confirms a key on two consecutive whole blocks of "
             "256 samples (23.2 ms each at 11025 Hz), which a tone covers however it falls on them only from 70 ms"}},
        TimingCase{"shortPauseBetweenDifferentKeys", 100, 10, 6000, {"0A2D96"}, {}},
        TimingCase{"shortestPauseForARepeat", 100, 47, 6000, {"112233"}, {}},
        TimingCase{"pauseTooShortForARepeat",
                   100,
                   46,
                   6000,
                   {"0A2D96", "12aA"},
                   {"with a pause of 46 ms a key sent twice in a row (in 12aA) may be heard once"}},
        // Nine key steps of 550 ms and a block: 4.97 s; of 560 ms: 5.06 s.
        TimingCase{"longestFrame", 275, 275, 6000, {"0A2D96", "0A2D9601FF"}, {}},
        TimingCase{"frameTooLong",
                   280,
                   280,
                   6000,
                   {"0A2D96", "0A2D9601FF"},
                   {"the first and last keys of the frame 0A2D9601FF can arrive 5.0632 s apart"}},
        TimingCase{"everything",
                   50,
                   20,
                   1000,
                   {"0A2D96", "1111", "0A2D9601FF"},
                   {"with a gap of 1000 ms", "a tone of 50 ms", "(in 1111)"}}),
    [](const auto& test) { return std::string(test.param.name); });
