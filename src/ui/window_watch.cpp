#include "ui/window_watch.h"

#include "platform/core/crt.h"
#include "resources/resource_ids.h"
#include "settings/stored_limits.h"
#include "telemetry/telemetry_decoder.h"

#include <algorithm>

WindowWatch::WindowWatch(const DecoderContext& context, platform::Clock& clock, const GivenWatch& given,
                         MainWindowListener* rulesListener)
    : context_(context), clock_(clock), given_(given), rulesListener_(rulesListener), watch_(rules(), clock.tickCount())
{
    watch_.addListener(*this);
    for (watch::EventListener* listener : given_.listeners)
        watch_.addListener(*listener);
    if (rulesListener_ != nullptr)
        rulesListener_->watchRulesChanged(context_, watch_.rules());
}

watch::WatchRules WindowWatch::rules() const
{
    watch::WatchRules rules = settings::LoadWatchRules(context_);
    if (!given_.limits.empty())
        rules.limits = given_.limits;
    if (given_.silenceSeconds)
        rules.silenceSeconds = *given_.silenceSeconds;
    return rules;
}

void WindowWatch::useRules()
{
    watch_.setRules(rules());
    if (rulesListener_ != nullptr)
        rulesListener_->watchRulesChanged(context_, watch_.rules());
    alarms_.clear();
    showValues();
    showStatus();
}

void WindowWatch::reload() { useRules(); }

void WindowWatch::takeStoredRules()
{
    given_.limits.clear();
    given_.silenceSeconds.reset();
    useRules();
}

void WindowWatch::restart()
{
    watch_.restart(clock_.tickCount());
    alarms_.clear();
    showValues();
    showStatus();
}

void WindowWatch::noteValue(std::int32_t valueEditId, std::string_view text)
{
    for (std::int32_t i = 0; i < settings::MaxParameters; ++i) {
        if (context_.parameters[i].valueEditId == valueEditId)
            values_[i] = std::string(text);
    }
}

void WindowWatch::takeFrame(const telemetry::DecodedFrame& frame)
{
    watch::FrameValues values;
    values.frameText = std::string(frame.text);
    values.count = std::clamp(context_.NumParameters, 0, settings::MaxParameters);
    for (std::int32_t i = 0; i < values.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        values.values[at] = frame.values[i];
        values.names[at] = context_.parameters[i].name;
        values.units[at] = context_.parameters[i].units;
    }
    watch_.takeFrame(values, {clock_.tickCount(), frame.utc});
    lastFrameTick_ = clock_.tickCount();
    stale_ = false;
    selectedFrame_.clear(); // the new frame's entry is the one selected now
    showValues();
    showStatus();
}

void WindowWatch::checkSilence()
{
    const bool wasSilent = watch_.silent();
    watch_.checkSilence({clock_.tickCount(), clock_.utcNow()});
    if (watch_.silent() != wasSilent)
        showStatus();
    if (valuesStale() != stale_) {
        stale_ = !stale_;
        showValues();
    }
}

void WindowWatch::showSelectedFrame(std::string line)
{
    selectedFrame_ = std::move(line);
    showStatus();
}

// Whether more than the silence time (or StaleSecondsWithoutSilence) has passed since the frame
// whose values are shown; elapsed ticks wrap as the tick counter does.
bool WindowWatch::valuesStale() const
{
    if (!lastFrameTick_)
        return false;
    const std::uint32_t silence = watch_.rules().silenceSeconds;
    const std::uint64_t staleMs = std::uint64_t{silence != 0 ? silence : StaleSecondsWithoutSilence} * 1000;
    return std::uint32_t(clock_.tickCount() - *lastFrameTick_) > staleMs;
}

void WindowWatch::onWatchEvent(const watch::Event& event)
{
    if (event.kind != watch::EventKind::Alarm && event.kind != watch::EventKind::Clear)
        return;
    std::erase_if(alarms_, [&event](const watch::Event& alarm) { return alarm.parameter == event.parameter; });
    if (event.kind == watch::EventKind::Alarm)
        alarms_.push_back(event);
}

// Whether a limit on the parameter's name is in alarm.
bool WindowWatch::inAlarm(std::int32_t parameter) const
{
    const std::vector<watch::Limit>& limits = watch_.rules().limits;
    for (std::size_t i = 0; i < limits.size(); ++i) {
        if (limits[i].parameter == context_.parameters[parameter].name && watch_.inAlarm(i))
            return true;
    }
    return false;
}

void WindowWatch::showValues()
{
    platform::WindowHandle window = context_.MainWindowHandle;
    if (window == nullptr)
        return;
    for (std::int32_t i = 0; i < settings::MaxParameters; ++i) {
        const bool alarm = i < context_.NumParameters && inAlarm(i);
        const settings::TelemetryParameter& parameter = context_.parameters[i];
        const platform::TextColour colour = alarm ? platform::TextColour::Alarm : platform::TextColour::Standard;
        const bool stale = stale_ && !values_[i].empty();
        window->setItemText(parameter.valueEditId, values_[i] + (alarm ? AlarmMark : "") + (stale ? StaleMark : ""));
        window->setItemTextColour(parameter.valueEditId, colour);
        window->setItemTextColour(parameter.nameLabelId, colour);
    }
}

void WindowWatch::showStatus()
{
    if (context_.MainWindowHandle == nullptr)
        return;
    std::string text = watch_.silent() ? SilenceStatusText(watch_.rules().silenceSeconds) : "";
    for (const watch::Event& alarm : alarms_)
        text += (text.empty() ? "" : "; ") + AlarmStatusText(alarm);
    if (!selectedFrame_.empty())
        text += (text.empty() ? "" : "; ") + selectedFrame_;
    context_.MainWindowHandle->setItemText(resources::StatusText, text);
}

std::string SilenceStatusText(std::uint32_t silenceSeconds)
{
    const bool minutes = silenceSeconds % 60 == 0;
    return "No frame for " + std::to_string(minutes ? silenceSeconds / 60 : silenceSeconds) + (minutes ? " min" : " s");
}

std::string AlarmStatusText(const watch::Event& alarm)
{
    return "ALARM " + alarm.parameter + "=" + platform::FormatG(alarm.value, 4)
        + (alarm.unit.empty() ? "" : " " + alarm.unit) + " (healthy " + alarm.limit + ")";
}
