#include "cli/options/decode_options.h"
#include "support/value_or_error.h"

#include <gtest/gtest.h>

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
        {{"a.wav", "b.wav"}, "more than one INPUT"},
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
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(RunsOnAudioTimeline(parsed.value), c.onAudioTimeline) << c.arguments.back();
    }
}
