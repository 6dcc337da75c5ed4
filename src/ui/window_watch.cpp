#include "ui/window_watch.h"

#include "settings/stored_limits.h"
#include "telemetry/telemetry_decoder.h"

#include <algorithm>

WindowWatch::WindowWatch(const DecoderContext& context, platform::Clock& clock)
    : context_(context), watch_(settings::LoadWatchRules(context), clock)
{
}

void WindowWatch::reload()
{
    watch_.setRules(settings::LoadWatchRules(context_));
    showValues();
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
    watch_.takeFrame(values);
    showValues();
}

void WindowWatch::checkSilence() { watch_.checkSilence(); }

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
        const std::int32_t edit = context_.parameters[i].valueEditId;
        window->setItemText(edit, alarm ? values_[i] + AlarmMark : values_[i]);
        window->setItemTextColour(edit, alarm ? platform::TextColour::Alarm : platform::TextColour::Standard);
    }
}
