#include "ui/frame_history.h"

#include "platform/core/clock.h"
#include "platform/core/crt.h"
#include "resources/resource_ids.h"
#include "telemetry/telemetry_decoder.h"

#include <algorithm>

std::string FrameLine(const DecoderContext& context, const telemetry::DecodedFrame& frame)
{
    std::string line = platform::FormatIsoUtc(frame.utc) + " " + std::string(frame.text);
    const std::int32_t count = std::clamp(context.NumParameters, 0, settings::MaxParameters);
    for (std::int32_t i = 0; i < count; ++i) {
        const settings::TelemetryParameter& parameter = context.parameters[i];
        const std::string units = parameter.units;
        line += (i == 0 ? " " : ", ") + std::string(parameter.name) + "=" + platform::FormatG(frame.values[i], 4)
            + (units.empty() ? "" : " " + units);
    }
    return line;
}

void FrameHistory::takeFrame(platform::WindowHandle window, const DecoderContext& context,
                             const telemetry::DecodedFrame& frame)
{
    const int entry = window->listCount(resources::HistoryList) - 1;
    if (entry < 0)
        return;
    lines_.resize(static_cast<std::size_t>(entry) + 1);
    lines_.back() = FrameLine(context, frame);
    window->listSetItemTip(resources::HistoryList, entry, lines_.back());
}

std::string FrameHistory::selectedLine(platform::WindowHandle window) const
{
    const int entry = window->listSelection(resources::HistoryList);
    return entry >= 0 && static_cast<std::size_t>(entry) < lines_.size() ? lines_[static_cast<std::size_t>(entry)]
                                                                         : std::string();
}

void FrameHistory::clear() { lines_.clear(); }
