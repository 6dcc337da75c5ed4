#include "cli/decoding/recording_timeline.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const sys_days Start = sys_days{year{2026} / month{1} / day{1}};

} // namespace

TEST(RecordingTimeline, UtcShowsTheMomentOfTheKeyBeingHandled)
{
    cli::RecordingTimeline timeline(1000, Start);
    EXPECT_EQ(timeline.utcNow().second, 0);
    timeline.delivery().setElapsed(seconds(10)); // the backend has run ahead
    EXPECT_EQ(timeline.tickCount(), 11000u);
    timeline.showMomentOf(3500); // a key delivered 2.5 s into the recording
    EXPECT_EQ(timeline.utcNow().second, 2);
    EXPECT_EQ(timeline.utcNow().milliseconds, 500);
    timeline.showLatest();
    EXPECT_EQ(timeline.utcNow().second, 10);
}

// A stream can run for longer than the 32-bit tick counter takes to wrap (49.7 days).
TEST(RecordingTimeline, UtcStaysTrueAfterTheTickCounterWraps)
{
    cli::RecordingTimeline timeline(0xFFFFFF00u, Start);
    const auto elapsed = days(60) + hours(3) + milliseconds(250);
    timeline.delivery().setElapsed(elapsed);
    const std::uint32_t keyTick = timeline.tickCount() - 200; // delivered 200 ms earlier
    timeline.showMomentOf(keyTick);
    const platform::SystemTime shown = timeline.utcNow();
    const platform::SystemTime expected = platform::ToSystemTime(Start + elapsed - milliseconds(200));
    EXPECT_EQ(shown.month, 3);
    EXPECT_EQ(shown.day, expected.day);
    EXPECT_EQ(shown.hour, expected.hour);
    EXPECT_EQ(shown.milliseconds, expected.milliseconds);
}
