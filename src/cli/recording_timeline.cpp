#include "cli/recording_timeline.h"

namespace cli {

RecordingTimeline::RecordingTimeline()
    : RecordingTimeline(platform::SystemClock().tickCount(), std::chrono::system_clock::now())
{
}

RecordingTimeline::RecordingTimeline(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc)
    : startTick_(startTick), startUtc_(startUtc), delivery_(startTick, startUtc), shownTick_(startTick)
{
}

platform::SystemTime RecordingTimeline::utcNow()
{
    const std::chrono::milliseconds sinceStart(platform::TickDifference(shownTick_.load(), startTick_));
    return platform::ToSystemTime(startUtc_ + sinceStart);
}

} // namespace cli
