#include "cli/options/decode_options.h"
#include "support/value_or_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace cli;

namespace {
ValueOrError<DecodeOptions> Parse(std::vector<std::string_view> arguments)
{
    return Take<DecodeOptions>([&](std::string& error) { return ParseDecodeOptions(arguments, error); });
}
} // namespace

TEST(DecodeOptions, DefaultsWithARecording)
{
    const auto r = Parse({"in.wav"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.value.inputKind, InputKind::Recording);
    EXPECT_EQ(r.value.input, "in.wav");
    EXPECT_EQ(r.value.rate, 11025u);
    EXPECT_EQ(r.value.threshold, 8);
    EXPECT_FALSE(r.value.realtime || r.value.noLog || r.value.json || r.value.printKeys);
}

TEST(DecodeOptions, EveryFormOfEveryOption)
{
    const auto r = Parse({"-r22050", "--threshold=12", "-l", "/tmp/logs", "--realtime", "--keys", "--json",
                          "--spectrum", "s.csv", "--no-log", "-"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.value.inputKind, InputKind::StandardInput);
    EXPECT_EQ(r.value.rate, 22050u);
    EXPECT_EQ(r.value.threshold, 12);
    EXPECT_EQ(r.value.logDirectory, "/tmp/logs");
    EXPECT_EQ(r.value.spectrumFile, "s.csv");
    EXPECT_TRUE(r.value.realtime && r.value.printKeys && r.value.json && r.value.noLog);

    const auto spaced = Parse({"--rate", "8000", "-t", "1", "--", "-odd-name.wav"});
    ASSERT_EQ(spaced.error, "");
    EXPECT_EQ(spaced.value.rate, 8000u);
    EXPECT_EQ(spaced.value.threshold, 1);
    EXPECT_EQ(spaced.value.input, "-odd-name.wav");

    const auto alsa = Parse({"alsa:plughw:1,0"});
    EXPECT_EQ(alsa.value.inputKind, InputKind::Alsa);
    EXPECT_EQ(alsa.value.input, "plughw:1,0");

    for (const char* device : {"0", "Line In (USB Audio)"}) {
        const auto waveIn = Parse({std::string("wavein:") + device});
        EXPECT_EQ(waveIn.value.inputKind, InputKind::WaveIn);
        EXPECT_EQ(waveIn.value.input, device);
    }
}

TEST(DecodeOptions, TheTalkOffGuardIsOffUnlessAskedFor)
{
    EXPECT_FALSE(Parse({"a.wav"}).value.guard);
    EXPECT_TRUE(Parse({"--guard", "a.wav"}).value.guard);
    EXPECT_EQ(Parse({"--guard=on", "a.wav"}).error, "option --guard takes no value");
    EXPECT_NE(DecodeUsage().find("  --guard "), std::string::npos);
}

TEST(DecodeOptions, UsageErrors)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* error; // a part of the message
    } cases[] = {
        {{}, "no INPUT"},
        {{"a.wav", "-"}, "standard input (\"-\") cannot be one of several INPUTs"},
        {{"-t", "0", "a.wav"}, "from 1 to 20, not \"0\""},
        {{"-t", "21", "a.wav"}, "from 1 to 20, not \"21\""},
        {{"--threshold=8x", "a.wav"}, "not \"8x\""},
        {{"-r", "0", "-"}, "from 4000 to 768000, not \"0\""},
        {{"-r", "3999", "-"}, "from 4000 to 768000, not \"3999\""},
        {{"--rate=768001", "-"}, "from 4000 to 768000"},
        {{"--clock", "wall", "a.wav"}, "\"audio\" or \"system\", not \"wall\""},
        {{"--clock=audio", "alsa:default"}, "--clock audio needs a recording or standard input"},
        {{"--bogus", "a.wav"}, "unknown option --bogus"},
        {{"-q", "a.wav"}, "unknown option -q"},
        {{"a.wav", "-t"}, "option -t needs a value"},
        {{"a.wav", "--log-dir"}, "option --log-dir needs a value"},
        {{"--json=yes", "a.wav"}, "--json takes no value"},
        {{"alsa:"}, "needs a device name"},
        {{"wavein:"}, "needs a device number or name"},
        {{"--clock", "audio", "wavein:0"}, "--clock audio needs a recording or standard input"},
        {{""}, "the INPUT must not be empty"},
        {{"--log-dir=", "a.wav"}, "must not be empty"},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << "got \"" << r.error << "\" for " << c.error;
    }
}

TEST(DecodeOptions, HelpVersionAndDeviceListNeedNoInput)
{
    EXPECT_TRUE(Parse({"-h"}).value.help);
    EXPECT_TRUE(Parse({"--version"}).value.version);
    const auto r = Parse({"--list-devices"});
    EXPECT_TRUE(r.value.listDevices);
    EXPECT_EQ(r.error, "");
}

TEST(DecodeOptions, TheClockIsTheAudiosUnlessTheInputIsLiveOrPacedOrTheUserSaysOtherwise)
{
    const struct {
        std::vector<std::string_view> arguments;
        bool onAudioTimeline;
    } cases[] = {
        {{"a.wav"}, true},
        {{"-"}, true},
        {{"alsa:default"}, false},
        {{"--realtime", "a.wav"}, false},
        {{"--clock", "system", "a.wav"}, false},
        {{"--clock=system", "-"}, false},
        {{"--clock", "audio", "--realtime", "a.wav"}, true},
        {{"--clock=audio", "-"}, true},
        {{"--clock", "system", "alsa:default"}, false},
        {{"wavein:1"}, false},
        {{"--realtime", "--start-time", "file", "a.wav"}, true},
        {{"--realtime", "--start-time", "2026-06-01T23:59:50Z", "-"}, true},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(RunsOnAudioTimeline(parsed.value), c.onAudioTimeline) << c.arguments.back();
    }
}

TEST(DecodeOptions, AStartTimeIsADateAndTimeThatSaysItsZoneOrTheRecordingsOwn)
{
    using namespace std::chrono;
    const UtcMoment tenToMidnight = sys_days{year{2026} / June / 1} + hours(23) + minutes(59) + seconds(50);
    const struct {
        const char* text;
        UtcMoment utc;
    } cases[] = {
        {"2026-06-01T23:59:50Z", tenToMidnight},
        {"2026-06-01 23:59:50Z", tenToMidnight},
        {"2026-06-01T23:59:50.250Z", tenToMidnight + milliseconds(250)},
        {"2026-06-01T23:59Z", tenToMidnight - seconds(50)},
        {"2026-06-02T01:59:50+02:00", tenToMidnight},
        {"2026-06-02T01:59:50+0200", tenToMidnight},
        {"2026-06-02T01:59:50+02", tenToMidnight},
        {"2026-06-01T18:29:50-05:30", tenToMidnight},
        {"2026-06-01T23:59:50-00:00", tenToMidnight},
    };
    for (const auto& c : cases) {
        const auto r = Parse({"--start-time", c.text, "a.wav"});
        ASSERT_EQ(r.error, "") << c.text;
        EXPECT_EQ(r.value.startTimeSource, StartTimeSource::Given) << c.text;
        EXPECT_EQ(r.value.startTime, c.utc) << c.text;
    }
    EXPECT_EQ(Parse({"--start-time=file", "a.wav"}).value.startTimeSource, StartTimeSource::RecordingsOwn);
    EXPECT_EQ(Parse({"a.wav"}).value.startTimeSource, StartTimeSource::RunStart);
}

TEST(DecodeOptions, AStartTimeThatIsNoneIsRefusedNamingTheOptionAndTheText)
{
    const std::string notATime = "option --start-time: the start time must be \"file\" or a date and time in ISO "
                                 "8601 with Z or an offset (2026-06-01T23:59:50Z, 2026-06-02T01:59:50+02:00), not ";
    for (const char* text :
         {"2026-06-01T23:59:50", "2026-06-01Z", "2026-06-01", "2026-06-01T23:59:50ZZ", "2026-06-01T23:59:50Z+02:00",
          "2026-13-01T00:00Z", "2026-06-01T24:00Z", "2026-06-01T23:59:5Z", "2026-06-01T23:59:50+2",
          "2026-06-01T23:59:50+02:0", "2026-06-01T23:59:50+24:00", "2026-06-01T23:59:50+02:60",
          "2026-06-01T23:59:50 +02:00", "now", "File", ""}) {
        EXPECT_EQ(Parse({"--start-time", text, "a.wav"}).error, notATime + Quoted(text));
    }
    EXPECT_EQ(Parse({"--start-time", "1989-12-31T23:59:59.999Z", "a.wav"}).error,
              "option --start-time: the start time \"1989-12-31T23:59:59.999Z\" is before 1990");
    const std::string later = Parse({"--start-time", "2999-01-01T00:00Z", "a.wav"}).error;
    EXPECT_EQ(later.rfind("option --start-time: the start time \"2999-01-01T00:00Z\" is more than a day after the "
                          "present (",
                          0),
              0u)
        << later;
}

TEST(DecodeOptions, AStartTimeNeedsTheRecordingsOwnTimeline)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* error;
    } cases[] = {
        {{"--start-time", "2026-06-01T23:59:50Z", "alsa:default"},
         "a live device runs on the system clock: --start-time needs a recording or standard input"},
        {{"--start-time", "file", "wavein:0"},
         "a live device runs on the system clock: --start-time needs a recording or standard input"},
        {{"--clock", "system", "--start-time", "2026-06-01T23:59:50Z", "a.wav"},
         "--start-time stamps the audio's own timeline, which --clock system leaves"},
        {{"--start-time", "file", "-"},
         "--start-time file takes the time of a recording file, and standard input has none: give the time "
         "(--start-time 2026-06-01T23:59:50Z)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.arguments).error, c.error);
    EXPECT_EQ(Parse({"--start-time", "2026-06-01T23:59:50Z", "-"}).error, "") << "a stream has a timeline too";
}

TEST(DecodeOptions, SeveralRecordingsAndHowManyAtOnce)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        std::vector<std::string_view> arguments;
        std::vector<std::string> inputs;
        std::uint32_t jobs;
    } cases[] = {
        {{"a.wav"}, {"a.wav"}, 1},
        {{"a.wav", "b.wav", "--input", "c.wav"}, {"c.wav", "a.wav", "b.wav"}, 1},
        {{"-j4", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, 4},
        {{"-j", "4", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, 4},
        {{"--jobs=3", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, 3},
        {{"-j", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, cores},
        {{"--jobs", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, cores},
        {{"-j", "8000.wav", "b.wav"}, {"8000.wav", "b.wav"}, cores},
        {{"--start-time", "file", "-j2", "a.wav", "b.wav"}, {"a.wav", "b.wav"}, 2},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        ASSERT_EQ(r.error, "") << c.arguments.front();
        EXPECT_EQ(r.value.inputs, c.inputs);
        EXPECT_EQ(r.value.input, c.inputs.front()) << "the first is the input";
        EXPECT_EQ(r.value.jobs, c.jobs) << c.arguments.front();
    }
    const DecodeOptions second = OptionsForInput(Parse({"a.wav", "b.wav"}).value, "b.wav");
    EXPECT_EQ(second.input, "b.wav");
    EXPECT_EQ(second.inputKind, InputKind::Recording);
}

TEST(DecodeOptions, WhatSeveralInputsCannotBeOrTakeIsAUsageError)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* error; // a part of the message
    } cases[] = {
        {{"a.wav", "-"}, "standard input (\"-\") cannot be one of several INPUTs"},
        {{"-", "a.wav"}, "standard input (\"-\") cannot be one of several INPUTs"},
        {{"a.wav", "alsa:default"}, "the live device \"alsa:default\" cannot be one of several INPUTs"},
        {{"wavein:0", "a.wav"}, "the live device \"wavein:0\" cannot be one of several INPUTs"},
        {{"a.wav", "udp:7355"}, "the UDP stream \"udp:7355\" cannot be one of several INPUTs"},
        {{"a.wav", ""}, "the INPUT must not be empty"},
        {{"--spectrum", "s.csv", "a.wav", "b.wav"}, "--spectrum writes the blocks of one INPUT, and 2 are given"},
        {{"--start-time", "2026-06-01T23:59:50Z", "a.wav", "b.wav"},
         "--start-time TIME would start every INPUT's timeline at one moment"},
        {{"-j0", "a.wav", "b.wav"}, "option -j: the number of inputs decoded at once must be a whole number from 1"},
        {{"--jobs=x", "a.wav"}, "option --jobs: the number of inputs decoded at once must be a whole number"},
        {{"--jobs=", "a.wav"}, "option --jobs needs a value after \"=\""},
    };
    for (const auto& c : cases) {
        const auto r = Parse(c.arguments);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << "got \"" << r.error << "\" for " << c.error;
    }
}
