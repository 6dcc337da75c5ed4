// The watch's rules as sequences of frames and quiet time on the receive clock, each with the
// events it must give.
#include "watch/watch.h"

#include "platform/core/crt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace {

constexpr double None = std::numeric_limits<double>::quiet_NaN(); // the frame has no such value

// Milliseconds after the previous step (before it, where negative), then a frame of PA Temp, PA Power and RSSI, or
// none.
struct Step {
    int afterMs;
    std::optional<std::array<double, 3>> values;
};

class EventsSeen final : public watch::EventListener {
public:
    void onWatchEvent(const watch::Event& e) override
    {
        std::string text = platform::FormatIsoUtc(e.utc).substr(11, 12) + " " + std::string(watch::EventName(e.kind));
        if (!e.parameter.empty())
            text += " " + e.parameter + "=" + platform::FormatG(e.value) + " " + e.unit + " " + e.limit;
        if (e.kind == watch::EventKind::Silent)
            text += " " + std::to_string(e.silenceSeconds) + " s";
        seen.push_back(text);
    }
    std::vector<std::string> seen;
};

watch::FrameValues Frame(const std::array<double, 3>& values)
{
    watch::FrameValues frame;
    frame.frameText = "0A2D96";
    frame.names = {"PA Temp", "PA Power", "RSSI"};
    frame.units = {"C", "W", "dBm"};
    frame.count = std::isnan(values[2]) ? 2 : 3;
    for (std::size_t i = 0; i < 3; ++i)
        frame.values[i] = values[i];
    return frame;
}

std::vector<std::string> EventsOf(const std::vector<const char*>& limitTexts, std::uint32_t silenceSeconds,
                                  const std::vector<Step>& steps)
{
    watch::WatchRules rules;
    for (const char* text : limitTexts) {
        std::string error;
        rules.limits.push_back(*watch::ParseLimit(text, error));
    }
    rules.silenceSeconds = silenceSeconds;
    constexpr std::uint32_t StartTick = 0xFFFFF000u; // 4096 ms before the tick counter wraps
    const std::chrono::sys_time<std::chrono::milliseconds> startUtc{
        std::chrono::sys_days{std::chrono::year{2026} / 6 / 1}};
    watch::Watch watch(rules, StartTick);
    EventsSeen events;
    watch.addListener(events);
    std::int64_t elapsedMs = 0;
    for (const Step& step : steps) {
        elapsedMs += step.afterMs;
        const watch::Moment now{static_cast<std::uint32_t>(StartTick + static_cast<std::uint64_t>(elapsedMs)),
                                platform::ToSystemTime(startUtc + std::chrono::milliseconds(elapsedMs))};
        if (step.values)
            watch.takeFrame(Frame(*step.values), now);
        else
            watch.checkSilence(now);
    }
    return events.seen;
}

} // namespace

TEST(Watch, GivesTheEventsOfEachSequence)
{
    const struct {
        const char* what;
        std::vector<const char*> limits;
        std::uint32_t silenceSeconds;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"healthy values raise nothing", {"PA Temp<60"}, 0, {{0, {{20, 5, -90}}}, {1000, {{59.9, 5, -90}}}}, {}},
        {"the limit itself is unhealthy, one alarm per excursion, clear when back",
         {"PA Temp<60"},
         0,
         {{0, {{59, 5, -90}}}, {1000, {{60, 5, -90}}}, {1000, {{70, 5, -90}}}, {1000, {{59.5, 5, -90}}}},
         {"00:00:01.000 alarm PA Temp=60 C <60", "00:00:03.000 clear PA Temp=59.5 C <60"}},
        {"a first frame already out of range raises at once",
         {"RSSI>-110"},
         0,
         {{250, {{20, 5, -115}}}},
         {"00:00:00.250 alarm RSSI=-115 dBm >-110"}},
        {"hovering at the limit inside the deadband raises one alarm",
         {"PA Temp<60~2"},
         0,
         {{0, {{61, 5, -90}}},
          {1000, {{59, 5, -90}}},
          {1000, {{60.5, 5, -90}}},
          {1000, {{58, 5, -90}}},
          {1000, {{57.5, 5, -90}}},
          {1000, {{60, 5, -90}}}},
         {"00:00:00.000 alarm PA Temp=61 C <60", "00:00:04.000 clear PA Temp=57.5 C <60",
          "00:00:05.000 alarm PA Temp=60 C <60"}},
        {"a range is left at either end",
         {"PA Power=4..6"},
         0,
         {{0, {{20, 3.9, -90}}}, {1000, {{20, 4, -90}}}, {1000, {{20, 6.5, -90}}}, {1000, {{20, 6, -90}}}},
         {"00:00:00.000 alarm PA Power=3.9 W =4..6", "00:00:01.000 clear PA Power=4 W =4..6",
          "00:00:02.000 alarm PA Power=6.5 W =4..6", "00:00:03.000 clear PA Power=6 W =4..6"}},
        {"a value the frame does not carry raises nothing and clears nothing",
         {"PA Temp<60", "RSSI>-110"},
         0,
         {{0, {{65, 5, -120}}}, {1000, {{20, 5, None}}}, {1000, {{None, 5, None}}}},
         {"00:00:00.000 alarm PA Temp=65 C <60", "00:00:00.000 alarm RSSI=-120 dBm >-110",
          "00:00:01.000 clear PA Temp=20 C <60"}},
        {"several limits at once, each on its own",
         {"PA Temp<60", "PA Power=4..6", "RSSI>-110"},
         0,
         {{0, {{65, 3, -90}}}, {1000, {{65, 5, -111}}}},
         {"00:00:00.000 alarm PA Temp=65 C <60", "00:00:00.000 alarm PA Power=3 W =4..6",
          "00:00:01.000 clear PA Power=5 W =4..6", "00:00:01.000 alarm RSSI=-111 dBm >-110"}},
        {"silence from the start, then heard at the next frame",
         {},
         10,
         {{9999, std::nullopt}, {1, std::nullopt}, {5000, std::nullopt}, {1000, {{20, 5, -90}}}},
         {"00:00:10.000 silent 10 s", "00:00:16.000 heard"}},
        {"each frame restarts the silence count, across the tick counter's wrap",
         {},
         10,
         {{6000, {{20, 5, -90}}}, {6000, {{20, 5, -90}}}, {9000, std::nullopt}, {1000, std::nullopt}},
         {"00:00:22.000 silent 10 s"}},
        {"a silence checked only at the next frame is stamped when it was reached",
         {},
         10,
         {{3000, {{20, 5, -90}}}, {25500, {{20, 5, -90}}}},
         {"00:00:13.000 silent 10 s", "00:00:28.500 heard"}},
        {"a moment before the last frame's, checked late, is no silence",
         {},
         10,
         {{0, {{20, 5, -90}}}, {-500, std::nullopt}, {-20000, std::nullopt}},
         {}},
        {"one silent per silence",
         {},
         1,
         {{1000, std::nullopt}, {5000, std::nullopt}, {0, {{20, 5, -90}}}, {1500, std::nullopt}},
         {"00:00:01.000 silent 1 s", "00:00:06.000 heard", "00:00:07.000 silent 1 s"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventsOf(c.limits, c.silenceSeconds, c.steps), c.events) << c.what;
}
