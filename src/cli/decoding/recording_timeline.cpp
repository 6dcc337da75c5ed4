#include "cli/decoding/recording_timeline.h"

namespace cli {

RecordingTimeline::RecordingTimeline(std::chrono::system_clock::time_point startUtc)
    : RecordingTimeline(platform::SystemClock().tickCount(), startUtc)
{
}

RecordingTimeline::RecordingTimeline(std::uint32_t startTick, std::chrono::system_clock::time_point startUtc)
    : startTick_(startTick), startUtc_(startUtc), delivery_(startTick, startUtc)
{
}

platform::SystemTime RecordingTimeline::utcNow()
{
    return platform::ToSystemTime(startUtc_ + std::chrono::milliseconds(shownMs_.load()));
}

void RecordingTimeline::showMomentOf(std::uint32_t tick)
{
    const std::int64_t deliveredMs = std::chrono::duration_cast<std::chrono::milliseconds>(delivery_.elapsed()).count();
    const auto deliveredTick = static_cast<std::uint32_t>(startTick_ + static_cast<std::uint64_t>(deliveredMs));
    shownMs_.store(deliveredMs - platform::TickDifference(deliveredTick, tick));
}

void RecordingTimeline::showLatest()
{
    shownMs_.store(std::chrono::duration_cast<std::chrono::milliseconds>(delivery_.elapsed()).count());
}

} // namespace cli
