// korvale-decode watching a station: alarm, clear, silent and heard lines among the frames, on
// the recording's own timeline, as text and JSON; the log unchanged; bad limits and silence
// times refused before anything is read or logged.
#include "decoder_run.h"

#include "plot/utc_time.h"
#include "support/test_hook.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace {

class DecodeWatch : public DecoderRun {
protected:
    // A recording from korvale-tone: one frame per list of values, `gap` before each.
    std::string recording(const std::vector<std::string>& frames, const std::string& gap,
                          const std::string& name = "station.wav") const
    {
        const std::string path = dir.file(name);
        std::vector<std::string> arguments{"--gap", gap};
        for (const std::string& values : frames)
            arguments.insert(arguments.end(), {"--values", values});
        arguments.push_back(path);
        const ProgramResult made = RunProgram(Tone, arguments, environment());
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

    ProgramResult watch(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--start-time", "2026-06-01T10:00:00Z"});
        return decode(arguments);
    }
};

// The time stamp at the start of a line, `seconds` later.
std::string Later(const std::string& line, int seconds)
{
    const std::optional<plot::UtcTime> time = plot::ParseUtcArgument(line.substr(0, line.find(' ')));
    EXPECT_TRUE(time.has_value()) << line;
    return plot::IsoText(time.value_or(plot::UtcTime{}) + std::chrono::seconds(seconds));
}

// The lines that are not frames.
std::vector<std::string> EventLines(const std::string& out)
{
    std::vector<std::string> events;
    for (const std::string& line : Lines(out))
        if (line.find(" PA Temp=") == std::string::npos || line.find(',') == std::string::npos)
            events.push_back(line);
    return events;
}

} // namespace

TEST_F(DecodeWatch, TellsEachExcursionOnceAfterTheFrameThatMadeIt)
{
    const std::string path = recording({"23,5,-100", "65,5,-100", "62,5,-115", "59,5,-100", "57,5,-100"}, "6s");
    const ProgramResult run = watch({"--limit", "PA Temp<60~2", "--limit", "RSSI>-110", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 9u) << run.out;
    EXPECT_THAT(lines[2],
                testing::MatchesRegex(R"(2026-06-01T10:00:1[0-9]\.[0-9]{3}Z ALARM PA Temp=64\.97 °C \(healthy <60\))"));
    EXPECT_EQ(lines[2].substr(0, 24), lines[1].substr(0, 24)) << "at the moment of its frame";
    EXPECT_THAT(lines[4], testing::EndsWith(" ALARM RSSI=-115 dBm (healthy >-110)"));
    EXPECT_THAT(lines[6], testing::EndsWith(" CLEAR RSSI=-100.1 dBm"));
    EXPECT_THAT(lines[8], testing::EndsWith(" CLEAR PA Temp=56.89 °C")) << "59 is inside the deadband";
    EXPECT_EQ(EventLines(run.out).size(), 4u) << run.out;
    const std::string log = ReadFileText(LogFile(dir.path().string()));
    EXPECT_EQ(Lines(log, "Data   ").size(), 5u);
    EXPECT_THAT(log, testing::Not(HasSubstr("ALARM")));
}

TEST_F(DecodeWatch, SilenceRunsOnTheRecordingsTimelineTheSameFromAFileAndAStream)
{
    const std::string path = recording({"20,5,-100", "20,5,-100"}, "30s");
    const ProgramResult fromFile = watch({"--silence", "20s", "--no-log", path});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    const std::vector<std::string> lines = Lines(fromFile.out);
    ASSERT_EQ(lines.size(), 6u) << fromFile.out;
    EXPECT_EQ(lines[0], "2026-06-01T10:00:20.000Z SILENT no frame for 20 s") << "20 s after the start";
    EXPECT_EQ(lines[2], lines[1].substr(0, 25) + "HEARD");
    EXPECT_EQ(lines[3], Later(lines[1], 20) + " SILENT no frame for 20 s") << "20 s after the frame before";
    EXPECT_EQ(lines[5], lines[4].substr(0, 25) + "HEARD");

    const std::string raw = ReadFileText(recording({"20,5,-100", "20,5,-100"}, "30s", "station.raw"));
    RunningProgram stream(Decoder, {"--start-time", "2026-06-01T10:00:00Z", "--silence", "20s", "--no-log", "-"},
                          environment(), true);
    ASSERT_TRUE(stream.write(raw.data(), raw.size()));
    const ProgramResult fromStream = stream.finish();
    EXPECT_EQ(fromStream.out, fromFile.out) << "the same audio as a stream";
}

TEST_F(DecodeWatch, EventsAreJsonObjectsInJsonOutput)
{
    const std::string path = recording({"65,5,-100", "20,5,-100"}, "25s");
    const ProgramResult run = watch({"--json", "--no-log", "--limit", "PA Temp<60", "--silence", "0.25", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> events = Lines(run.out, "\"type\":\"event\"");
    ASSERT_EQ(events.size(), 6u) << run.out;
    EXPECT_EQ(events[0],
              "{\"type\":\"event\",\"event\":\"silent\",\"seconds\":15,\"utc\":\"2026-06-01T10:00:15.000Z\"}");
    EXPECT_THAT(events[1], testing::StartsWith("{\"type\":\"event\",\"event\":\"heard\",\"utc\":\"2026-06-01T10:00:"));
    EXPECT_THAT(
        events[2],
        testing::MatchesRegex(
            R"(\{"type":"event","event":"alarm","parameter":"PA Temp","value":64\.96[0-9]*,"unit":"°C","limit":"<60","utc":"[^"]+"\})"));
    EXPECT_THAT(events[3], HasSubstr("\"event\":\"silent\""));
    EXPECT_THAT(events[4], HasSubstr("\"event\":\"heard\""));
    EXPECT_THAT(events[5], HasSubstr("\"event\":\"clear\",\"parameter\":\"PA Temp\",\"value\":19.9"));
}

TEST_F(DecodeWatch, TheAlarmHookRunsForEveryEventInOrderBeforeTheRunEnds)
{
    const std::string path = recording({"65,5,-100", "20,5,-100"}, "25s");
    const std::filesystem::path recorded = dir.file("hook");
    std::filesystem::create_directory(recorded);
    std::vector<std::pair<std::string, std::string>> variables = environment();
    variables.insert(variables.end(),
                     {{"KORVALE_TEST_HOOK_MODE", "print"}, {"KORVALE_TEST_HOOK_DIR", recorded.string()}});
    const ProgramResult run = RunProgram(Decoder,
                                         {"--no-log", "--start-time", "2026-06-01T10:00:00Z", "--limit", "PA Temp<60",
                                          "--silence", "15s", "--on-alarm", TestHookPath(), path},
                                         variables);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> events = EventLines(run.out);
    ASSERT_EQ(events.size(), 6u) << run.out << "the hook's output goes to standard error only";
    const char* kinds[] = {"silent", "heard", "alarm", "silent", "heard", "clear"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kinds[i]);
        std::map<std::string, std::string> seen = RecordedEnvironment(RecordedRun(recorded, i + 1));
        EXPECT_EQ(seen["KORVALE_EVENT"], kinds[i]);
        EXPECT_EQ(seen["KORVALE_UTC"], events[static_cast<std::size_t>(i)].substr(0, 24));
    }
    const std::map<std::string, std::string> alarm = RecordedEnvironment(RecordedRun(recorded, 3));
    EXPECT_EQ(alarm.at("KORVALE_PARAMETER"), "PA Temp");
    EXPECT_EQ(alarm.at("KORVALE_LIMIT"), "<60");
    EXPECT_EQ(alarm.at("KORVALE_UNIT"),
              "\xC2\xB0"
              "C");
    EXPECT_FALSE(std::filesystem::exists(RecordedRun(recorded, 7)));
}

TEST_F(DecodeWatch, TheStoredLimitsApplyUnlessLimitsAreGiven)
{
    storeSetting("ParameterLimit1", "<60");
    storeSetting("ParameterLimit3", ">-110~2");
    storeSetting("SilenceSeconds", "20");
    const std::string path = recording({"65,5,-115"}, "25s");
    const ProgramResult stored = watch({"--no-log", path});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    std::vector<std::string> events = EventLines(stored.out);
    ASSERT_EQ(events.size(), 4u) << stored.out;
    EXPECT_EQ(events[0], "2026-06-01T10:00:20.000Z SILENT no frame for 20 s");
    EXPECT_THAT(events[2], HasSubstr(" ALARM PA Temp=64.97 °C (healthy <60)"));
    EXPECT_THAT(events[3], HasSubstr(" ALARM RSSI=-115 dBm (healthy >-110)"));

    const ProgramResult given = watch({"--no-log", "--limit", "PA Power<5", "--silence", "1h", path});
    ASSERT_EQ(given.exitCode, 0) << given.err;
    events = EventLines(given.out);
    ASSERT_EQ(events.size(), 1u) << given.out;
    EXPECT_THAT(events[0], HasSubstr(" ALARM PA Power=5.009 W (healthy <5)"));
}

TEST_F(DecodeWatch, BadLimitsAndSilenceTimesAreUsageErrorsBeforeAnythingIsLogged)
{
    const std::string path = recording({"23,5,-100"}, "6s");
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--limit", "Temp<60"},
         "--limit: no parameter is named \"Temp\"; the parameters are \"PA Temp\", \"PA Power\", \"RSSI\""},
        {{"--limit", "PA Temp<6O"}, "the limit \"PA Temp<6O\" is not one: the limit \"6O\" is not a number"},
        {{"--limit", "PA Power=6..4"}, "low end 6 is not below its high end 4"},
        {{"--silence", "0"}, "the silence time must be whole seconds from 1 s to 7 days"},
        {{"--silence", "10x"}, "not \"10x\""},
        {{"--silence", "8d"}, "not \"8d\""},
        {{"--limit", "PA Temp<60", "--on-alarm", dir.file("no-such-notifier")}, "--on-alarm: "},
        {{"--limit", "PA Temp<60", "--on-alarm", dir.path().string()}, "--on-alarm: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(path);
        const ProgramResult run = decode(arguments);
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_THAT(run.err, HasSubstr(c.error));
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(LogFile(dir.path().string()))) << c.error;
    }
}
