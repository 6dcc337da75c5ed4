#include "cli/outputs/event_output.h"

#include "platform/core/crt.h"
#include "platform/core/text_encoding.h"

#include <cctype>

namespace cli {

namespace {

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string JsonText(const std::string& windows1252) { return JsonString(platform::Windows1252ToUtf8(windows1252)); }

std::string EventJson(const watch::Event& event)
{
    std::string json = "{\"type\":\"event\",\"event\":\"" + std::string(watch::EventName(event.kind)) + "\"";
    if (event.kind == watch::EventKind::Alarm || event.kind == watch::EventKind::Clear)
        json += ",\"parameter\":" + JsonText(event.parameter) + ",\"value\":" + JsonNumber(event.value)
            + ",\"unit\":" + JsonText(event.unit) + ",\"limit\":" + JsonText(event.limit);
    if (event.kind == watch::EventKind::Silent)
        json += ",\"seconds\":" + std::to_string(event.silenceSeconds);
    return json + ",\"utc\":" + JsonString(platform::FormatIsoUtc(event.utc)) + "}";
}

std::string EventText(const watch::Event& event)
{
    std::string line = platform::FormatIsoUtc(event.utc) + " " + Upper(watch::EventName(event.kind));
    switch (event.kind) {
    case watch::EventKind::Alarm:
    case watch::EventKind::Clear:
        line += " " + TerminalText(event.parameter) + "=" + platform::FormatG(event.value, 4) + " "
            + TerminalText(event.unit);
        if (event.kind == watch::EventKind::Alarm)
            line += " (healthy " + TerminalText(event.limit) + ")";
        break;
    case watch::EventKind::Silent:
        line += " no frame for " + SilenceText(event.silenceSeconds);
        break;
    case watch::EventKind::Heard:
        break;
    }
    return line;
}

} // namespace

std::string SilenceText(std::uint32_t seconds)
{
    if (seconds % 3600 == 0)
        return std::to_string(seconds / 3600) + " h";
    if (seconds % 60 == 0)
        return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds) + " s";
}

std::string FormatEventLine(const watch::Event& event, bool json) { return json ? EventJson(event) : EventText(event); }

watch::FrameValues WatchedValues(const FrameReport& frame)
{
    watch::FrameValues values;
    values.frameText = frame.frameText;
    values.count = frame.parameterCount;
    values.values = frame.values;
    values.names = frame.names;
    values.units = frame.units;
    return values;
}

} // namespace cli
