#include "watch/watch.h"

#include <chrono>
#include <cmath>

namespace watch {
namespace {

// The index of the value that the limit names, or -1 where the frame carries no such value.
int ValueIndex(const FrameValues& frame, const Limit& limit)
{
    for (int i = 0; i < frame.count && i < MaxParameters; ++i) {
        if (frame.names[static_cast<std::size_t>(i)] == limit.parameter)
            return i;
    }
    return -1;
}

// The UTC time `earlierMs` before `utc`.
platform::SystemTime UtcBefore(const platform::SystemTime& utc, std::uint32_t earlierMs)
{
    return platform::ToSystemTime(platform::ToUtcMilliseconds(utc) - std::chrono::milliseconds(earlierMs));
}

} // namespace

Watch::Watch(WatchRules rules, std::uint32_t startTick)
    : rules_(std::move(rules)), inAlarm_(rules_.limits.size(), false), lastHeardTick_(startTick)
{
}

void Watch::addListener(EventListener& listener) { listeners_.push_back(&listener); }

void Watch::setRules(WatchRules rules)
{
    rules_ = std::move(rules);
    inAlarm_.assign(rules_.limits.size(), false);
}

void Watch::restart(std::uint32_t startTick)
{
    inAlarm_.assign(rules_.limits.size(), false);
    lastHeardTick_ = startTick;
    silent_ = false;
}

void Watch::takeFrame(const FrameValues& frame, const Moment& moment)
{
    checkSilence(moment);
    lastHeardTick_ = moment.tick;
    if (silent_) {
        silent_ = false;
        Event heard;
        heard.kind = EventKind::Heard;
        heard.utc = moment.utc;
        heard.frameText = frame.frameText;
        tell(heard);
    }
    for (std::size_t i = 0; i < rules_.limits.size(); ++i) {
        const Limit& limit = rules_.limits[i];
        const int at = ValueIndex(frame, limit);
        if (at < 0)
            continue;
        const double value = frame.values[static_cast<std::size_t>(at)];
        if (!std::isfinite(value))
            continue;
        const bool raise = !inAlarm_[i] && !IsHealthy(limit, value);
        const bool clear = inAlarm_[i] && IsClearOfDeadband(limit, value);
        if (!raise && !clear)
            continue;
        inAlarm_[i] = raise;
        Event event;
        event.kind = raise ? EventKind::Alarm : EventKind::Clear;
        event.utc = moment.utc;
        event.parameter = limit.parameter;
        event.value = value;
        event.unit = frame.units[static_cast<std::size_t>(at)];
        event.limit = HealthyText(limit);
        event.frameText = frame.frameText;
        tell(event);
    }
}

void Watch::checkSilence(const Moment& now)
{
    if (rules_.silenceSeconds == 0 || silent_)
        return;
    const std::uint32_t quiet = platform::TickDifference(now.tick, lastHeardTick_);
    const std::uint32_t silenceMs = rules_.silenceSeconds * 1000;
    // A moment before the last frame's (checked late, with the frame taken already) reads as
    // nearly 2^32 ms; it is no silence.
    if (quiet < silenceMs || quiet > MaxSilenceSeconds * 1000u)
        return;
    silent_ = true;
    Event event;
    event.kind = EventKind::Silent;
    event.utc = UtcBefore(now.utc, quiet - silenceMs);
    event.silenceSeconds = rules_.silenceSeconds;
    tell(event);
}

void Watch::tell(const Event& event)
{
    for (EventListener* listener : listeners_)
        listener->onWatchEvent(event);
}

} // namespace watch
