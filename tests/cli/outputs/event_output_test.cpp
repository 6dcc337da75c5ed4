// The watch's events as lines among the frames: text and JSON of each kind, names and units
// that a terminal must not obey, and silence times in their largest unit.
#include "cli/outputs/event_output.h"

#include <gtest/gtest.h>

namespace {

watch::Event Event(watch::EventKind kind)
{
    watch::Event event;
    event.kind = kind;
    event.utc = platform::ToSystemTime(std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} + std::chrono::hours(10)
                                       + std::chrono::milliseconds(2320));
    if (kind == watch::EventKind::Alarm || kind == watch::EventKind::Clear) {
        event.parameter = "PA Temp";
        event.value = 65;
        event.unit = "\xB0"
                     "C";
        event.limit = "<60";
        event.frameText = "91FCF6";
    }
    if (kind == watch::EventKind::Silent)
        event.silenceSeconds = 600;
    return event;
}

} // namespace

TEST(EventOutput, EachKindAsTextAndAsJson)
{
    using watch::EventKind;
    const struct {
        EventKind kind;
        const char* text;
        const char* json;
    } cases[] = {
        {EventKind::Alarm, "2026-06-01T10:00:02.320Z ALARM PA Temp=65 °C (healthy <60)",
         R"({"type":"event","event":"alarm","parameter":"PA Temp","value":65,"unit":"°C","limit":"<60","utc":"2026-06-01T10:00:02.320Z"})"},
        {EventKind::Clear, "2026-06-01T10:00:02.320Z CLEAR PA Temp=65 °C",
         R"({"type":"event","event":"clear","parameter":"PA Temp","value":65,"unit":"°C","limit":"<60","utc":"2026-06-01T10:00:02.320Z"})"},
        {EventKind::Silent, "2026-06-01T10:00:02.320Z SILENT no frame for 10 min",
         R"({"type":"event","event":"silent","seconds":600,"utc":"2026-06-01T10:00:02.320Z"})"},
        {EventKind::Heard, "2026-06-01T10:00:02.320Z HEARD",
         R"({"type":"event","event":"heard","utc":"2026-06-01T10:00:02.320Z"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::FormatEventLine(Event(c.kind), false), c.text);
        EXPECT_EQ(cli::FormatEventLine(Event(c.kind), true), c.json);
    }
}

TEST(EventOutput, ControlCharactersInANameAreShownNotSent)
{
    watch::Event event = Event(watch::EventKind::Alarm);
    event.parameter = "PA\x1B[2J";
    EXPECT_EQ(cli::FormatEventLine(event, false), "2026-06-01T10:00:02.320Z ALARM PA\\x1b[2J=65 °C (healthy <60)");
    EXPECT_NE(cli::FormatEventLine(event, true).find(R"("parameter":"PA\u001b[2J")"), std::string::npos);
}

TEST(EventOutput, SilenceTimesInTheirLargestWholeUnit)
{
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {{90, "90 s"}, {600, "10 min"}, {7200, "2 h"}, {5400, "90 min"}, {1, "1 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(cli::SilenceText(c.seconds), c.text);
}
