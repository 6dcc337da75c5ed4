#include "cli/outputs/alarm_hook.h"

#include "cli/outputs/frame_output.h"
#include "platform/core/text_encoding.h"

#include <cmath>
#include <system_error>
#include <utility>

namespace cli {

namespace {

bool HasValue(const watch::Event& event)
{
    return event.kind == watch::EventKind::Alarm || event.kind == watch::EventKind::Clear;
}

// "30 s", "200 ms"
std::string DurationText(std::chrono::milliseconds duration)
{
    const long long ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// "alarm PA Temp", "silent"
std::string EventText(const watch::Event& event)
{
    std::string text(watch::EventName(event.kind));
    if (!event.parameter.empty())
        text += " " + platform::Windows1252ToUtf8(event.parameter);
    return text;
}

} // namespace

std::vector<platform::ProgramVariable> AlarmHookVariables(const watch::Event& event, const std::string& station)
{
    const bool valued = HasValue(event);
    const auto utf8 = [valued](const std::string& text) { return valued ? platform::Windows1252ToUtf8(text) : ""; };
    return {
        {"KORVALE_EVENT", std::string(watch::EventName(event.kind))},
        {"KORVALE_PARAMETER", utf8(event.parameter)},
        {"KORVALE_VALUE", valued && std::isfinite(event.value) ? JsonNumber(event.value) : ""},
        {"KORVALE_UNIT", utf8(event.unit)},
        {"KORVALE_LIMIT", utf8(event.limit)},
        {"KORVALE_UTC", platform::FormatIsoUtc(event.utc)},
        {"KORVALE_FRAME", event.kind == watch::EventKind::Silent ? "" : platform::Windows1252ToUtf8(event.frameText)},
        {"KORVALE_STATION", station},
    };
}

AlarmHook::AlarmHook(std::string program, std::string station, Notice notice, std::chrono::milliseconds timeout,
                     std::size_t queueEvents)
    : program_(std::move(program)), station_(std::move(station)), notice_(std::move(notice)), timeout_(timeout),
      queueEvents_(queueEvents)
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // started() says so: the caller decides what a run without its hook is worth.
    }
}

AlarmHook::~AlarmHook()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void AlarmHook::onWatchEvent(const watch::Event& event) { takeStationEvent(event, station_); }

void AlarmHook::takeStationEvent(const watch::Event& event, const std::string& station)
{
    {
        const std::lock_guard lock(mutex_);
        if (waiting_.size() >= queueEvents_) {
            ++droppedUntold_;
            return;
        }
        waiting_.push_back({event, station, std::exchange(droppedUntold_, 0)});
    }
    wake_.notify_one();
}

void AlarmHook::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty())
            break;
        const Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        if (next.droppedBefore > 0)
            tellDropped(next.droppedBefore);
        runProgram(next.event, next.station);
        lock.lock();
    }
    const std::size_t droppedLast = std::exchange(droppedUntold_, 0);
    lock.unlock();
    if (droppedLast > 0)
        tellDropped(droppedLast);
}

void AlarmHook::runProgram(const watch::Event& event, const std::string& station)
{
    const platform::ProgramOutcome outcome =
        platform::RunProgram(program_, AlarmHookVariables(event, station), timeout_);
    const std::string hook = "the alarm hook " + program_ + " for " + EventText(event);
    if (!outcome.started)
        notice_(hook + " could not be started: " + outcome.error);
    else if (outcome.timedOut)
        notice_(hook + " was killed after " + DurationText(timeout_));
    else if (outcome.signal != 0)
        notice_(hook + " was ended by signal " + std::to_string(outcome.signal));
    else if (!outcome.error.empty())
        notice_(hook + ": " + outcome.error);
    else if (outcome.exitCode != 0)
        notice_(hook + " ended with exit status " + std::to_string(outcome.exitCode));
}

void AlarmHook::tellDropped(std::size_t dropped)
{
    notice_("the alarm hook " + program_ + " fell behind: " + std::to_string(dropped)
            + (dropped == 1 ? " event" : " events") + " dropped (at most " + std::to_string(queueEvents_) + " wait)");
}

} // namespace cli
