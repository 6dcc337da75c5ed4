#include "platform/core/clock.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using platform::VirtualClock;

namespace {
system_clock::time_point Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}
} // namespace

TEST(SystemTime, SplitsUtcIntoFields)
{
    const platform::SystemTime t = platform::ToSystemTime(Utc(2005, 3, 14, 9, 26, 53, 589));
    EXPECT_EQ(t.year, 2005);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 14);
    EXPECT_EQ(t.dayOfWeek, 1); // a Monday
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 26);
    EXPECT_EQ(t.second, 53);
    EXPECT_EQ(t.milliseconds, 589);
}

TEST(SystemTime, SplitsMomentsBeyondTheSystemClocksYears)
{
    const sys_time<milliseconds> late = sys_days{year{9999} / 12 / 31} + hours{23} + milliseconds{999};
    EXPECT_EQ(platform::FormatIsoUtc(platform::ToSystemTime(late)), "9999-12-31T23:00:00.999Z");
    const sys_time<milliseconds> early = sys_days{year{0} / 1 / 1} + minutes{1};
    EXPECT_EQ(platform::FormatIsoUtc(platform::ToSystemTime(early)), "0000-01-01T00:01:00.000Z");
}

TEST(SystemTime, FormatsAsIso8601ToTheMillisecond)
{
    EXPECT_EQ(platform::FormatIsoUtc(platform::ToSystemTime(Utc(2005, 3, 14, 9, 26, 53, 589))),
              "2005-03-14T09:26:53.589Z");
    EXPECT_EQ(platform::FormatIsoUtc(platform::ToSystemTime(Utc(2026, 1, 2, 3, 4, 5, 6))), "2026-01-02T03:04:05.006Z");
}

TEST(VirtualClock, TickWrapsAtTwoToTheThirtySecond)
{
    VirtualClock clock(0xFFFFFFF0u, Utc(2026, 12, 31, 23, 59, 59, 990));
    clock.advance(milliseconds(32));
    EXPECT_EQ(clock.tickCount(), 0x10u);
    EXPECT_EQ(platform::TickDifference(clock.tickCount(), 0xFFFFFFF0u), 32u);
    const platform::SystemTime t = clock.utcNow();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.milliseconds, 22);
}

TEST(VirtualClock, BlocksOfARecordingAddUpWithoutDrift)
{
    VirtualClock clock(1000, Utc(2026, 1, 1, 0, 0, 0, 0));
    const nanoseconds block = nanoseconds(256'000'000'000LL) / 11025; // rounded down per block
    for (int i = 0; i < 11025; ++i)
        clock.setElapsed(nanoseconds(256'000'000'000LL * (i + 1) / 11025));
    EXPECT_EQ(clock.tickCount(), 1000u + 256000u);
    EXPECT_EQ(clock.utcNow().minute, 4);
    EXPECT_EQ(clock.utcNow().second, 16);
    EXPECT_LT(block * 11025, seconds(256)); // what per-block rounding would have lost
}

// A stream's audio time against the real time passed, as a live source would deliver it.
TEST(VirtualClock, FollowingRealTimeTurnsAStallIntoASilenceAndOtherwiseKeepsTheAudioTime)
{
    VirtualClock clock(5000, Utc(2026, 1, 1, 0, 0, 0, 0));
    nanoseconds real{0};
    clock.followRealTime(seconds(1), [&] { return real; });
    const struct {
        int realMs, audioMs, expectedMs;
    } steps[] = {
        {0, 23, 23},           // ahead of real time (a file piped in): the audio's own time
        {500, 30000, 30000},   // far ahead: still the audio
        {31000, 30500, 30500}, // half a second behind: within the lag allowed
        {32000, 30600, 32000}, // stalled: the clock moves on to the real time…
        {32100, 30700, 32100}, // …and keeps that lead for the audio after it
        {90000, 40000, 90000}, // a second stall
        {90010, 40023, 90023},
    };
    for (const auto& step : steps) {
        real = milliseconds(step.realMs);
        clock.setElapsed(milliseconds(step.audioMs));
        EXPECT_EQ(clock.elapsed(), milliseconds(step.expectedMs)) << "audio " << step.audioMs << " ms";
        EXPECT_EQ(clock.tickCount(), 5000u + static_cast<std::uint32_t>(step.expectedMs));
    }
}

// A stall ends at any moment of the real clock, not on a millisecond: the clock moves on by
// whole milliseconds, so that the ticks of the audio after it stand as far apart as the audio's
// own ticks do, whatever fraction of a millisecond the stall ended on.
TEST(VirtualClock, AStallMovesTheTicksOnByWholeMillisecondsKeepingTheAudiosOwnSpacing)
{
    const struct {
        nanoseconds stallEnd;
    } stalls[] = {{nanoseconds(1'500'400'000)},
                  {nanoseconds(1'500'900'000)},
                  {nanoseconds(2'000'000'001)},
                  {nanoseconds(1'023'999'999)}};
    const nanoseconds firstBlock(23'219'954), laterBlock(5'619'925'000); // as a 256-sample block ends
    const std::uint32_t ownSpacing = static_cast<std::uint32_t>(duration_cast<milliseconds>(laterBlock).count()
                                                                - duration_cast<milliseconds>(firstBlock).count());
    for (const auto& stall : stalls) {
        VirtualClock clock(0, Utc(2026, 1, 1, 0, 0, 0, 0));
        nanoseconds real{0};
        clock.followRealTime(seconds(1), [&] { return real; });
        real = stall.stallEnd;
        clock.setElapsed(firstBlock);
        const std::uint32_t first = clock.tickCount();
        EXPECT_GE(clock.elapsed(), stall.stallEnd) << "the clock caught up with the real time";
        real = stall.stallEnd + milliseconds(10); // the rest arrives at once, far ahead of real time
        clock.setElapsed(laterBlock);
        EXPECT_EQ(clock.tickCount() - first, ownSpacing) << "stall ending at " << stall.stallEnd.count() << " ns";
    }
}

TEST(VirtualClock, WithoutFollowingTheAudioTimeStandsHoweverFarBehind)
{
    VirtualClock clock(0, Utc(2026, 1, 1, 0, 0, 0, 0));
    clock.setElapsed(milliseconds(10));
    EXPECT_EQ(clock.elapsed(), milliseconds(10));
}

TEST(Clock, InstalledClockAnswersForTheProcess)
{
    VirtualClock clock(77, Utc(2026, 6, 1, 12, 0, 0, 0));
    platform::InstallClock(&clock);
    EXPECT_EQ(platform::GetTickCount(), 77u);
    EXPECT_EQ(platform::GetSystemTime().month, 6);
    platform::InstallClock(nullptr);
    EXPECT_NE(platform::GetSystemTime().year, 0);
}
